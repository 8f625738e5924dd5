// The Julian calendar, from the Julian Day Number, and the JDN written with
// thousands separators.
#ifndef ZORV_CALENDARS_JULIAN_H
#define ZORV_CALENDARS_JULIAN_H

#include <cstddef>
#include <cstdint>

#include "settings/shown_date.h"

namespace zorv {

/// The Julian-calendar date of JDN n (no year 0; -1 is 1 B.C.), or year,
/// month and day 0 when n <= 0, which has no date. Exact for every n > 0 up
/// to the JDN of 31 December of max_year.
void julian_from_jdn(int32_t n, int32_t& year, int32_t& month, int32_t& day);

/// "October 13th, 1997 (JDN 2,450,748)\n". Returns the length, or 0 when it
/// does not fit.
size_t julian_text(char* buffer, size_t size, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_JULIAN_H
