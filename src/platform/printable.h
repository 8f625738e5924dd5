// Bytes from a file or a file name as a terminal may be given them: every
// control character (C0, DEL and, in UTF-8, the C1 range) and every byte
// that is not part of well-formed UTF-8 written as an escape such as \x1b,
// so that nothing quoted moves the cursor, rings the bell or splits a line.
// ZORV and zorvbook write names and texts with this one rule.
#ifndef ZORV_PLATFORM_PRINTABLE_H
#define ZORV_PLATFORM_PRINTABLE_H

#include <cstddef>

#include "platform/utf8.h"

namespace zorv {

/// True for the bytes of one UTF-8 character that is a control character:
/// C0 (below U+0020), DEL, or C1 (U+0080 to U+009F, C2 80 to C2 9F).
inline bool is_control_character(const char* character, size_t length) {
  const auto byte = [character](size_t i) { return static_cast<unsigned char>(character[i]); };
  if (length == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
  return length == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F;
}

/// Hands the bytes on as put(text, length) in runs: the well-formed,
/// printable characters as they are, each other byte as its escape.
template <class Put>
void put_printable(const char* bytes, size_t length, Put&& put) {
  static const char digits[] = "0123456789abcdef";
  size_t run = 0;  // the start of the bytes handed on as they are
  for (size_t i = 0; i < length;) {
    const size_t n = utf8_character_length(bytes + i, length - i);
    if (n != 0 && !is_control_character(bytes + i, n)) {
      i += n;
      continue;
    }
    if (i > run) put(bytes + run, i - run);
    for (size_t k = 0; k < (n == 0 ? 1 : n); ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      const char escape[4] = {'\\', 'x', digits[c >> 4], digits[c & 15]};
      put(escape, sizeof escape);
    }
    i += n == 0 ? 1 : n;
    run = i;
  }
  if (length > run) put(bytes + run, length - run);
}

}  // namespace zorv

#endif  // ZORV_PLATFORM_PRINTABLE_H
