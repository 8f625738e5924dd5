/*
 * Checks UTF-8 one character at a time, the lead byte giving the length and the bytes after it
 * being tested against that; is_utf8() steps by these lengths, while character_boundary() walks
 * backwards from a cut to find the lead byte.
 */
#include "platform/utf8.h"

namespace zorv {

size_t utf8_character_length(const char* text, size_t length) {
  const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const size_t n = utf8_sequence_length(byte(0));
  // Tested before the loop, so that no byte at or past length is read.
  if (n == 0 || n > length) return 0;
  for (size_t i = 1; i < n; ++i) {
    if (!is_utf8_continuation(byte(i))) return 0;
  }
  if (n >= 3) {
    // Overlong three- and four-byte forms, surrogates, and beyond U+10FFFF.
    const unsigned char lead = byte(0), second = byte(1);
    // The second byte alone decides: ED A0 80 would be U+D800, a surrogate.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return 0;
    }
  }
  return n;
}

bool is_utf8(const char* text, size_t length) {
  for (size_t i = 0; i < length;) {
    const size_t n = utf8_character_length(text + i, length - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t character_boundary(const char* text, size_t length, size_t cut) {
  if (cut >= length) return length;
  const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  // A split character has at most three of its four bytes before the cut. With C3 A9 and cut 1,
  // back 1 finds C3, n is 2, and 0 is returned.
  for (size_t back = 1; back <= 3 && back <= cut; ++back) {
    const size_t start = cut - back;
    if (is_utf8_continuation(byte(start))) continue;
    const size_t n = utf8_sequence_length(byte(start));
    if (n <= back || start + n > length) return cut;
    for (size_t i = start + 1; i < start + n; ++i) {
      if (!is_utf8_continuation(byte(i))) return cut;
    }
    return start;
  }
  return cut;
}

}  // namespace zorv
