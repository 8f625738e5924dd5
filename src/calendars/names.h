// Names and text helpers shared by the calendar lines.
#ifndef ZORV_CALENDARS_NAMES_H
#define ZORV_CALENDARS_NAMES_H

#include <cstdint>

#include "date/names.h"  // ordinal_suffix(), for the lines

namespace zorv {

/// "January" to "December" for 1 to 12 (with ZORV's own "Febuary"); null for
/// any other number.
const char* month_name(int32_t month);

/// "Sunday" to "Saturday" for 0 to 6; null for any other number.
const char* weekday_name(int32_t weekday);

}  // namespace zorv

#endif  // ZORV_CALENDARS_NAMES_H
