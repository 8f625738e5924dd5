// Month and weekday names as people write them, for zorvbook's own text
// (ZORV's report keeps its "Febuary").
#ifndef ZORV_BOOK_NAMES_H
#define ZORV_BOOK_NAMES_H

#include <cstdint>

namespace zorv {

/// "January" to "December" for 1 to 12, "" for any other number.
const char* english_month(int32_t month);

/// "Sunday" to "Saturday" for 0 to 6, "" for any other number.
const char* english_weekday(int32_t weekday);

}  // namespace zorv

#endif  // ZORV_BOOK_NAMES_H
