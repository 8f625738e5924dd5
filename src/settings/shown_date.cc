/*
 * Turns a clock time into a local calendar date, and completes a valid date with its derived
 * values.
 */
#include "settings/shown_date.h"

#include "date/gregorian.h"
#include "settings/time_zone.h"

namespace zorv {

void complete_shown_date(ShownDate& date) {
  date.day_of_year = day_of_year(date.year, date.month, date.day);
  date.weekday = weekday(date.year, date.month, date.day);
  date.jdn = julian_day_number(date.year, date.month, date.day);
}

bool local_date(time_t now, int32_t& year, int32_t& month, int32_t& day) {
  int64_t offset, local;
  if (!local_time_offset(now, offset) || __builtin_add_overflow(now, offset, &local)) return false;
  CivilDate date;
  // Division truncates toward zero, so a negative remainder takes off one more day: local -1 gives
  // 0 - 1 = -1, 31 December 1969.
  if (!date_of_epoch_day(local / 86400 - (local % 86400 < 0 ? 1 : 0), date)) return false;
  year = date.year;
  month = date.month;
  day = date.day;
  return true;
}

ShownDate shown_date(int32_t year, int32_t month, int32_t day) {
  ShownDate date;
  date.year = year;
  date.month = month;
  date.day = day;
  complete_shown_date(date);
  return date;
}

}  // namespace zorv
