#include "calendars/names.h"

#include <cstdarg>
#include <cstdio>

namespace zorv {

// Indexed 1 to 12. February is spelled "Febuary", as ZORV has always
// shown it: kept on purpose.
static const char* const month_names[13] = {nullptr,   "January",  "Febuary", "March",  "April",
                                            "May",     "June",     "July",    "August", "September",
                                            "October", "November", "December"};

// Indexed 0 = Sunday to 6.
static const char* const weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};

// Indexed by the last digit, 0 to 3.
static const char* const suffixes[4] = {"th", "st", "nd", "rd"};

const char* month_name(int32_t month) {
  return month >= 1 && month <= 12 ? month_names[month] : nullptr;
}

const char* weekday_name(int32_t weekday) {
  return weekday >= 0 && weekday <= 6 ? weekday_names[weekday] : nullptr;
}

const char* ordinal_suffix(int32_t n) {
  int32_t r = n % 100;
  if (r >= 10 && r <= 19) return "th";
  r %= 10;
  return r >= 0 && r <= 3 ? suffixes[r] : "th";
}

size_t format_text(char* buffer, size_t size, const char* format, ...) {
  if (size == 0) return 0;
  va_list arguments;
  va_start(arguments, format);
  const int length = vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<size_t>(length) >= size) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<size_t>(length);
}

}  // namespace zorv
