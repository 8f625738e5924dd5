#include "calendars/julian.h"

#include "calendars/names.h"
#include "platform/format_text.h"

namespace zorv {

void julian_from_jdn(int32_t n, int32_t& year, int32_t& month, int32_t& day) {
  if (n <= 0) {
    year = month = day = 0;
    return;
  }
  // Four-year cycles of 1461 days from 1 March of year -4800. 4 * (n + 32083)
  // stays below 2^31 for every JDN up to that of max_year (536827985).
  int32_t t = 4 * (n + 32083) - 1;
  year = t / 1461;
  const int32_t d = (t % 1461) / 4 + 1;  // [1, 366], day of a year that begins on 1 March
  t = 5 * d - 3;
  month = t / 153;  // [0, 11], counted from March
  day = (t % 153) / 5 + 1;
  if (month <= 9) {
    month += 3;
  } else {
    year += 1;
    month -= 9;
  }
  year -= 4800;
  if (year <= 0) year -= 1;  // no year 0
}

size_t julian_text(char* buffer, size_t size, const ShownDate& date) {
  int32_t year, month, day;
  julian_from_jdn(date.jdn, year, month, day);
  const char* name = month_name(month);
  // Ten bytes, as ZORV has always given the JDN: a JDN of ten or more
  // characters (from 10,000,000, about A.D. 22,666) does not fit and the
  // brackets are shown empty. Kept on purpose.
  char jdn[10];
  group_digits(jdn, sizeof jdn, date.jdn);
  return format_text(buffer, size, "%s %i%s, %i (JDN %s)\n", name != nullptr ? name : "(no month)",
                     day, ordinal_suffix(day), year, jdn);
}

}  // namespace zorv
