/*
 * Compares and parses raw byte fields; both functions are bounded by a length, so neither needs a
 * terminator.
 */
#include "platform/ascii.h"

namespace zorv {

bool equal_ignoring_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) return false;
    // The bytes matched just above, so b ends here too and neither text is read past its NUL.
    if (a[i] == '\0') return true;
  }
  return true;
}

int32_t field_to_int(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && is_ascii_space(text[i])) ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int32_t value = 0;
  for (int digits = 0; i < length && digits < 9; ++i, ++digits) {
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace zorv
