// An approximate phase of the moon from the year's epact and the day of the
// year, in eight named phases.
#ifndef ZORV_CALENDARS_MOON_H
#define ZORV_CALENDARS_MOON_H

#include <cstddef>
#include <cstdint>

#include "settings/shown_date.h"

namespace zorv {

/// Phase index 0 ("new") to 7 ("waning crescent") of day n of the year.
int32_t moon_phase(int32_t year, int32_t n);

/// "waning crescent\n". Returns the length, or 0 when it does not fit.
size_t moon_text(char* buffer, size_t size, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_MOON_H
