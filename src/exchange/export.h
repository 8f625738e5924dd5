// zorvbook export: the birthdays and events of datebooks as one iCalendar
// file of all-day events that repeat every year.
#ifndef ZORV_EXCHANGE_EXPORT_H
#define ZORV_EXCHANGE_EXPORT_H

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "book/diagnostics.h"

namespace zorv {

/// How a 29 February record repeats in common years.
enum class LeapDay {
  zorv,   // as ZORV shows it: a birthday as feb28, an event as skip
  skip,   // not at all: FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29
  feb28,  // on 28 February: FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1
  mar1,   // on 1 March: FREQ=YEARLY;BYYEARDAY=60
};

struct ExportRequest {
  /// Library directories (the datebooks ZORV reads there in any month) or
  /// datebook files.
  std::vector<std::string> paths;
  LeapDay leap_day = LeapDay::zorv;
  time_t stamp = 0;  // the DTSTAMP of every event: a time of the years 1970 to 9999
};

/// Reads a time for DTSTAMP as SOURCE_DATE_EPOCH gives it: a whole number
/// of seconds since 1970 that falls before the year 10000 (iCalendar's
/// years have four digits). Returns "" and sets stamp, or why it is not
/// one.
std::string parse_stamp(std::string_view text, time_t& stamp);

/// Receives the calendar's text a part at a time; returns false when it
/// could not take it, which ends the export.
using ExportWrite = std::function<bool(std::string_view text)>;

/// Writes the iCalendar text (RFC 5545, CR LF line ends, folded at 75
/// octets) of every birthday and event record of the paths, in the order
/// ZORV reads them, one event at a time. A record whose date does not
/// exist, or that ZORV never shows, is said on diagnostics and left out;
/// so is a file that is not a datebook file. When an input cannot be read,
/// nothing is written. Returns true when the whole calendar was written.
bool export_calendar(const ExportRequest& request, Diagnostics& diagnostics,
                     const ExportWrite& write);

}  // namespace zorv

#endif  // ZORV_EXCHANGE_EXPORT_H
