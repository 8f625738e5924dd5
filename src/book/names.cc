/*
 * Looks up English month and weekday names in fixed tables, checking the range before each index
 * so that an odd number gives "". The pointers are to string literals: they stay valid for good
 * and must not be freed.
 */
#include "book/names.h"

namespace zorv {

const char* english_month(int32_t month) {
  // Indexed 1 to 12.
  static const char* const names[13] = {"",        "January",  "February", "March",  "April",
                                        "May",     "June",     "July",     "August", "September",
                                        "October", "November", "December"};
  return month >= 1 && month <= 12 ? names[month] : "";
}

const char* english_weekday(int32_t weekday) {
  // Indexed 0 = Sunday to 6.
  static const char* const names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  return weekday >= 0 && weekday <= 6 ? names[weekday] : "";
}

}  // namespace zorv
