// The names of the months and the weekdays, in English, and the suffixes
// of ordinal numbers: the one table of them that ZORV's report and zorvbook
// both read.
#ifndef ZORV_DATE_NAMES_H
#define ZORV_DATE_NAMES_H

#include <cstdint>
#include <string_view>

namespace zorv {

/// "January" to "December" for 1 to 12; null for any other number.
const char* english_month(int32_t month);

/// "Sunday" to "Saturday" for 0 to 6; null for any other number.
const char* english_weekday(int32_t weekday);

/// "st", "nd", "rd" or "th" for n >= 0: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th.
const char* ordinal_suffix(int32_t n);

/// The month a name gives, 1 to 12: its English name or its first three
/// letters, in any case ("oct", "October"); 0 for anything else.
int32_t month_of_name(std::string_view name);

/// The weekday a name gives, 0 = Sunday to 6: its English name or its
/// first three letters, in any case; -1 for anything else.
int32_t weekday_of_name(std::string_view name);

}  // namespace zorv

#endif  // ZORV_DATE_NAMES_H
