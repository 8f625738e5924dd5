// Text into a buffer of a fixed size, as snprintf writes it, for the few
// directives the programs use: ZORV's own, so that a run loads no more of
// the C library than it needs, and nothing is ever written beyond the
// buffer.
#ifndef ZORV_PLATFORM_FORMAT_TEXT_H
#define ZORV_PLATFORM_FORMAT_TEXT_H

#include <cstddef>

namespace zorv {

/// Formats into buffer as snprintf does, for %s, %i, %d and %ld, with a
/// width (%4i), '-' to align left (%-15s) and '0' to fill with zeros
/// (%02i); and %%. Returns the length written, or 0 (and the empty text)
/// when the text does not fit or the format holds another directive.
size_t format_text(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// Writes n with its digits grouped in threes by commas ("2,450,748") and
/// a terminator. Returns the length, or 0 (and "") when it does not fit.
size_t group_digits(char* buffer, size_t size, long n);

}  // namespace zorv

#endif  // ZORV_PLATFORM_FORMAT_TEXT_H
