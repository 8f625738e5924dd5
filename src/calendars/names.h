// Names and text helpers shared by the calendar lines.
#ifndef ZORV_CALENDARS_NAMES_H
#define ZORV_CALENDARS_NAMES_H

#include <cstdint>

namespace zorv {

/// "January" to "December" for 1 to 12 (with ZORV's own "Febuary"); null for
/// any other number.
const char* month_name(int32_t month);

/// "Sunday" to "Saturday" for 0 to 6; null for any other number.
const char* weekday_name(int32_t weekday);

/// "st", "nd", "rd" or "th" for n >= 0: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th.
const char* ordinal_suffix(int32_t n);

}  // namespace zorv

#endif  // ZORV_CALENDARS_NAMES_H
