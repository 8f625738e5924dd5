/*
 * Builds the Gregorian line in one formatting call from the fields of the shown date, looking up
 * the names and working out the week number on the way.
 */
#include "calendars/gregorian_line.h"

#include "calendars/names.h"
#include "date/gregorian.h"
#include "platform/format_text.h"

namespace zorv {

size_t gregorian_text(char* buffer, size_t size, const ShownDate& date) {
  // Negative years print without their sign, so -44 becomes "44 B.C.".
  const bool ad = date.year > 0;
  return format_text(buffer, size, "%s, %s %i%s, %s%i%s (day #%i, week #%i)\n",
                     weekday_name(date.weekday), month_name(date.month), date.day,
                     ordinal_suffix(date.day), ad ? "A.D. " : "", ad ? date.year : -date.year,
                     ad ? "" : " B.C.", date.day_of_year,
                     week_number(date.year, date.month, date.day));
}

}  // namespace zorv
