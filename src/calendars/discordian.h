// The Discordian and Illuminati calendars: five seasons of 73 days, with
// 29 February outside the seasons as a holiday. Both are computed from the
// Gregorian day of the year.
#ifndef ZORV_CALENDARS_DISCORDIAN_H
#define ZORV_CALENDARS_DISCORDIAN_H

#include <cstddef>
#include <cstdint>

#include "settings/shown_date.h"

namespace zorv {

/// Discordian weekday 1 to 5 of day n (1 to 366) of the Gregorian year.
int32_t discordian_weekday(int32_t n);

/// Day of the season, 1 to 73, of day n of Gregorian year `year`.
int32_t discordian_day(int32_t n, int32_t year);

/// Season index 0 to 4 of day n of Gregorian year `year`.
int32_t discordian_season(int32_t n, int32_t year);

/// "Prickle-Prickle, The Aftermath 7th, y.C. 3163\n", or St. Tib's Day.
/// Returns the length, or 0 when it does not fit.
size_t discordian_text(char* buffer, size_t size, const ShownDate& date);

/// "Realpolitik 7th, A.L. 5997\n", or the holiday of 29 February.
/// Returns the length, or 0 when it does not fit.
size_t illuminati_text(char* buffer, size_t size, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_DISCORDIAN_H
