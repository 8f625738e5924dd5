#include "calendars/moon.h"

#include "calendars/names.h"
#include "platform/format_text.h"

namespace zorv {

// Indexed 0 to 7.
static const char phase_names[8][16] = {
    "new",  "waxing crescent", "first quarter", "waxing gibbous",
    "full", "waning gibbous",  "third quarter", "waning crescent"};

int32_t moon_phase(int32_t year, int32_t n) {
  // The epact, the moon's age at the start of the year, as for the Gregorian
  // Easter date. For years B.C. the remainders are negative, as ZORV has
  // always computed them; the correction below brings e back to [1, 30].
  const int32_t c = year / 100 + 1;  // century
  const int32_t g = year % 19 + 1;   // golden number, [-17, 19]
  int32_t e = (11 * g + 20 + (8 * c + 5) / 25 - (3 * c) / 4 + 7) % 30;
  if (e <= 0) e += 30;
  if ((e == 25 && g > 11) || e == 24) ++e;
  const int32_t x = n + e;  // [2, 397], positive for every day of the year
  // A lunation of 29.5 days in eight phases; the remainder 176 gives 8,
  // which wraps to 0, "new".
  return (((6 * x + 11) % 177) / 22) & 7;
}

size_t moon_text(char* buffer, size_t size, const ShownDate& date) {
  return format_text(buffer, size, "%s\n", phase_names[moon_phase(date.year, date.day_of_year)]);
}

}  // namespace zorv
