#include "calendars/names.h"

#include <cstring>

#include "date/names.h"

namespace zorv {

// February is spelled "Febuary", as ZORV has always shown it: kept on
// purpose.
const char* month_name(int32_t month) { return month == 2 ? "Febuary" : english_month(month); }

const char* weekday_name(int32_t weekday) { return english_weekday(weekday); }

}  // namespace zorv
