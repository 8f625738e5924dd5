// The one day a run shows, with the values every calendar derives from.
#ifndef ZORV_SETTINGS_SHOWN_DATE_H
#define ZORV_SETTINGS_SHOWN_DATE_H

#include <cstdint>
#include <ctime>

namespace zorv {

/// year, month and day come from the clock or the command line; the other
/// three are derived once the date is known to be valid.
struct ShownDate {
  int32_t year = 0;         // no year 0; -1 is 1 B.C.
  int32_t month = 0;        // 1 to 12
  int32_t day = 0;          // 1 to 31
  int32_t day_of_year = 0;  // 1 to 366
  int32_t weekday = 0;      // 0 = Sunday to 6 = Saturday
  int32_t jdn = 0;          // Julian Day Number
};

/// Fills in day_of_year, weekday and jdn, in that order, from a valid date.
void complete_shown_date(ShownDate& date);

/// A completed ShownDate for a valid date.
ShownDate shown_date(int32_t year, int32_t month, int32_t day);

/// The local date at the time now, in the time zone TZ names
/// (local_time_offset()): year, month and day. False, leaving them as they
/// were, when the local calendar cannot hold that time.
bool local_date(time_t now, int32_t& year, int32_t& month, int32_t& day);

}  // namespace zorv

#endif  // ZORV_SETTINGS_SHOWN_DATE_H
