// The French Republican calendar, for the fourteen years from 22 September
// 1792 (1 Vendemiaire of year 1) to 22 September 1806.
#ifndef ZORV_CALENDARS_FRENCH_H
#define ZORV_CALENDARS_FRENCH_H

#include <cstddef>
#include <cstdint>

#include "settings/shown_date.h"

namespace zorv {

/// The Republican calendar as ZORV shows it: its years, and its first and
/// last days as JDNs.
constexpr int32_t french_first_year = 1792;
constexpr int32_t french_last_year = 1806;
constexpr int32_t french_first_jdn = 2375840;
constexpr int32_t french_last_jdn = 2380952;

/// The Republican date of JDN n: year 1 to 14, month 1 to 13 (13 holds the
/// complementary days), day 1 to 30; zeros outside the range.
void french_from_jdn(int32_t n, int32_t& year, int32_t& month, int32_t& day);

/// "Thermidor 9th, 2\n". Returns the length, or 0 outside the range or when
/// it does not fit: then there is no French Republican line.
size_t french_text(char* buffer, size_t size, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_FRENCH_H
