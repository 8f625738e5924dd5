#include "calendars/names.h"

#include <cstring>

#include "date/names.h"

namespace zorv {

// Indexed by the last digit, 0 to 3.
static const char suffixes[4][3] = {"th", "st", "nd", "rd"};

// February is spelled "Febuary", as ZORV has always shown it: kept on
// purpose.
const char* month_name(int32_t month) { return month == 2 ? "Febuary" : english_month(month); }

const char* weekday_name(int32_t weekday) { return english_weekday(weekday); }

const char* ordinal_suffix(int32_t n) {
  int32_t r = n % 100;
  if (r >= 10 && r <= 19) return "th";
  r %= 10;
  return r >= 0 && r <= 3 ? suffixes[r] : "th";
}

}  // namespace zorv
