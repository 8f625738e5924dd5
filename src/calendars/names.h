// Names and text helpers shared by the calendar lines.
#ifndef ZORV_CALENDARS_NAMES_H
#define ZORV_CALENDARS_NAMES_H

#include <cstddef>
#include <cstdint>

namespace zorv {

/// "January" to "December" for 1 to 12 (with ZORV's own "Febuary"); null for
/// any other number.
const char* month_name(int32_t month);

/// "Sunday" to "Saturday" for 0 to 6; null for any other number.
const char* weekday_name(int32_t weekday);

/// "st", "nd", "rd" or "th" for n >= 0: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th.
const char* ordinal_suffix(int32_t n);

/// Formats into buffer as snprintf does, for the directives %s, %i, %d and
/// %ld (with a width, and '-' to align left) and %%. Returns the length
/// written, or 0 (and the empty text) when the text does not fit or the
/// format holds another directive; never writes beyond size bytes.
size_t format_text(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace zorv

#endif  // ZORV_CALENDARS_NAMES_H
