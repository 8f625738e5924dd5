#include "calendars/french.h"

#include "calendars/names.h"
#include "platform/format_text.h"

namespace zorv {

// Indexed 1 to 13; 13 holds the complementary days at the end of the year.
static const char french_months[14][12] = {
    "",         "Vendemiaire", "Brumaire", "Frimaire", "Nivose",    "Pluviose",  "Ventose",
    "Germinal", "Floreal",     "Prairial", "Messidor", "Thermidor", "Fructidor", "Extra"};

void french_from_jdn(int32_t n, int32_t& year, int32_t& month, int32_t& day) {
  if (n < french_first_jdn || n > french_last_jdn) {
    year = month = day = 0;
    return;
  }
  // Four-year cycles of 1461 days from the epoch JDN 2375474.
  const int32_t t = 4 * (n - 2375474) - 1;
  year = t / 1461;
  const int32_t d = (t % 1461) / 4;  // [0, 365], day of the Republican year
  month = d / 30 + 1;
  day = d % 30 + 1;
}

size_t french_text(char* buffer, size_t size, const ShownDate& date) {
  int32_t year, month, day;
  french_from_jdn(date.jdn, year, month, day);
  if (year == 0) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  return format_text(buffer, size, "%s %i%s, %i\n", french_months[month], day, ordinal_suffix(day),
                     year);
}

}  // namespace zorv
