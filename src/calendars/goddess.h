// The Goddess Lunar calendar: years of 25 lunar months named after
// goddesses, counted from an epoch in the fifth millennium B.C., with a
// 204-year cycle of leap years.
#ifndef ZORV_CALENDARS_GODDESS_H
#define ZORV_CALENDARS_GODDESS_H

#include <cstddef>
#include <cstdint>

#include "settings/shown_date.h"

namespace zorv {

struct GoddessDate {
  int32_t day = 0;         // 1 to 30
  int32_t month = 0;       // 1 to 25
  int32_t year = 0;        // negative before the epoch
  int32_t day_number = 0;  // the input, on the JDN scale
  int32_t valid = 0;       // 1 once converted
};

/// 739 for a leap year (y mod 4 = 0 or y mod 51 = 0), else 738.
int32_t goddess_year_length(int32_t year);

/// Fills lengths[1] to lengths[25] with the month lengths of the year;
/// lengths[0] is set to 0.
void goddess_month_lengths(int32_t year, int32_t lengths[26]);

/// Converts date.day_number into day, month and year and sets valid to 1.
/// Exact for day numbers of magnitude up to 2,000,000,000, far beyond the
/// JDN of any date ZORV accepts.
void goddess_from_day(GoddessDate& date);

/// "Luna 25th, 2997\n". Returns the length, or 0 when it does not fit.
size_t goddess_text(char* buffer, size_t size, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_GODDESS_H
