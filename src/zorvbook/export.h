// zorvbook export: the birthdays and events of datebooks as one iCalendar
// file of all-day events that repeat every year.
#ifndef ZORV_ZORVBOOK_EXPORT_H
#define ZORV_ZORVBOOK_EXPORT_H

#include <ctime>
#include <string>
#include <vector>

#include "zorvbook/diagnostics.h"

namespace zorv {

/// How a 29 February record repeats in common years.
enum class LeapDay {
  skip,   // not at all, as ZORV shows it: FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29
  feb28,  // on 28 February: FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1
  mar1,   // on 1 March: FREQ=YEARLY;BYYEARDAY=60
};

/// The iCalendar text (RFC 5545, CR LF line ends, folded at 75 octets) of
/// every birthday and event record of the paths: library directories (the
/// datebooks ZORV reads there in any month) or datebook files. stamp is the
/// DTSTAMP of every event. A record whose date does not exist, and a path
/// that cannot be read, are said on diagnostics and left out.
std::string export_calendar(const std::vector<std::string>& paths, LeapDay leap_day, time_t stamp,
                            Diagnostics& diagnostics);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_EXPORT_H
