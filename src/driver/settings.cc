/*
 * Derives three date fields from year, month and day, without checking them first.
 */
#include "driver/settings.h"

#include "date/gregorian.h"

void complete_shown_date(ShownDate& date) {
  date.day_of_year = day_of_year(date.year, date.month, date.day);
  date.weekday = weekday(date.year, date.month, date.day);
  date.jdn = julian_day_number(date.year, date.month, date.day);
}
