// The Gregorian line: weekday, date, era, day of the year and week.
#ifndef ZORV_CALENDARS_GREGORIAN_LINE_H
#define ZORV_CALENDARS_GREGORIAN_LINE_H

#include <cstddef>

#include "settings/shown_date.h"

namespace zorv {

/// "Sunday, October 26th, A.D. 1997 (day #299, week #44)\n"; years B.C. as
/// "44 B.C.". Returns the length, or 0 when it does not fit.
size_t gregorian_text(char* buffer, size_t size, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_GREGORIAN_LINE_H
