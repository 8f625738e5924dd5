// UTF-8 as the programs meet it: the lead-byte table, and whether bytes
// are well-formed text.
#ifndef ZORV_PLATFORM_UTF8_H
#define ZORV_PLATFORM_UTF8_H

#include <cstddef>

namespace zorv {

/// The bytes of the UTF-8 sequence that starts with c: 1 for ASCII, 2 to 4
/// for a lead byte C2 to F4, and 0 for a byte that starts none (a
/// continuation byte, C0, C1, F5 to FF).
inline size_t utf8_sequence_length(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

/// True for 80 to BF, the bytes that carry on a sequence.
inline bool is_utf8_continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

/// The length of the well-formed character at text (1 to 4 bytes; no
/// overlong form, surrogate or code point beyond U+10FFFF), or 0 when the
/// bytes there are not one. length > 0.
size_t utf8_character_length(const char* text, size_t length);

/// True when all length bytes are well-formed UTF-8.
bool is_utf8(const char* text, size_t length);

/// Where to cut text (length bytes) to keep at most cut bytes: before the
/// well-formed character that the cut would split, else at cut. Text that
/// is not UTF-8 there is cut at cut.
size_t character_boundary(const char* text, size_t length, size_t cut);

}  // namespace zorv

#endif  // ZORV_PLATFORM_UTF8_H
