/*
 * Derives a day's day of year, weekday and Julian Day Number from its year, month and day, without
 * checking them, and splits a clock time into a local date.
 */
#include "settings/shown_date.h"

#include <time.h>

#include <cstdint>

#include "date/gregorian.h"

namespace zorv {

void complete_shown_date(ShownDate& date) {
  date.day_of_year = day_of_year(date.year, date.month, date.day);
  date.weekday = weekday(date.year, date.month, date.day);
  date.jdn = julian_day_number(date.year, date.month, date.day);
}

bool local_date(time_t now, int32_t& year, int32_t& month, int32_t& day) {
  // localtime_r() need not read TZ again by itself.
  tzset();
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return false;
  // tm_year is an int counted from 1900, so the sum is made in 64 bits: 2147483647 + 1900 would
  // overflow 32. The outputs are written only after this check, so a failure leaves them
  // untouched.
  const int64_t local_year = int64_t{local.tm_year} + 1900;
  if (local_year > INT32_MAX) return false;
  year = static_cast<int32_t>(local_year);
  // tm_mon runs from 0, so January's 0 becomes 1; tm_mday already starts at 1.
  month = local.tm_mon + 1;
  day = local.tm_mday;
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
