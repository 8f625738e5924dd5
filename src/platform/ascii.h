// Character tests, case conversion and number fields for 8-bit text.
//
// These stand in for the C library's <ctype.h>, strncasecmp and atoi, with two
// differences the program relies on: they never depend on the locale, and
// they are defined for every byte value (bytes above 127 are neither letters
// nor digits and are left unchanged).
#ifndef ZORV_PLATFORM_ASCII_H
#define ZORV_PLATFORM_ASCII_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

/// True for 'A' to 'Z' and 'a' to 'z'.
inline bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// True for space, tab, line feed, vertical tab, form feed and carriage return.
inline bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// 'a' to 'z' become upper case; every other byte is returned unchanged.
inline char to_ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

/// 'A' to 'Z' become lower case; every other byte is returned unchanged.
inline char to_ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The text with 'A' to 'Z' in lower case.
inline std::string ascii_lower(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = to_ascii_lower(c);
  return folded;
}

/// The text with 'a' to 'z' in upper case.
inline std::string ascii_upper(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = to_ascii_upper(c);
  return folded;
}

/// True when a and b are the same without regard to ASCII case.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) return false;
  }
  return true;
}

/// True when text holds word, without regard to ASCII case.
inline bool contains_ignoring_case(std::string_view text, std::string_view word) {
  return ascii_lower(text).find(ascii_lower(word)) != std::string::npos;
}

/// True for '0' to '9'.
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

/// Compares the first n bytes of a and b without regard to ASCII case; a NUL
/// in either ends the comparison early. Returns true when they are equal.
bool equal_ignoring_case(const char* a, const char* b, size_t n);

/// Converts at most length bytes starting at text the way atoi does: leading
/// white space, an optional sign, then decimal digits; anything else ends the
/// number, and no digits give 0. A NUL ends the field. At most 9 digits are
/// read, so the result always fits in 32 bits.
int32_t field_to_int(const char* text, size_t length);

}  // namespace zorv

#endif  // ZORV_PLATFORM_ASCII_H
