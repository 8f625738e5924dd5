// The Thelemic calendar: the Gregorian month and day, with years counted
// from 1904 in Roman numerals.
#ifndef ZORV_CALENDARS_THELEMIC_H
#define ZORV_CALENDARS_THELEMIC_H

#include <cstddef>
#include <cstdint>

#include "settings/shown_date.h"

namespace zorv {

/// The first Gregorian year with a Thelemic line (its count is 0).
constexpr int32_t thelemic_first_year = 1904;

/// Writes the Roman numeral of value into buffer and returns buffer; 0 gives
/// the empty text. Returns null, with the empty text in the buffer when
/// capacity > 0, when value > 3999 or the numeral and its terminator do not
/// fit in capacity bytes (with capacity 10, a numeral of 10 or more
/// characters fails). Never writes beyond capacity bytes.
const char* roman_numeral(int32_t value, char* buffer, size_t capacity);

/// "October 26th, Anno XCIII\n"; a count whose numeral cannot be built is
/// shown in decimal digits ("Anno 288"). Returns the length, or 0 when it
/// does not fit. The report shows the line only from thelemic_first_year.
size_t thelemic_text(char* buffer, size_t size, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_THELEMIC_H
