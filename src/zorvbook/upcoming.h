// zorvbook upcoming: the birthdays and events ZORV would show on each of
// the next days, read with ZORV's own library scan.
#ifndef ZORV_ZORVBOOK_UPCOMING_H
#define ZORV_ZORVBOOK_UPCOMING_H

#include <cstdio>
#include <string>

#include "records/shown_date.h"

namespace zorv {

struct UpcomingRequest {
  ShownDate from;       // a valid date of the years 1 to 9999
  int days = 7;         // 1 is that day alone
  bool tsv = false;     // DATE<TAB>KIND<TAB>YEAR<TAB>TEXT lines instead of text for people
  std::string library;  // the library directory, at most library_dir_max characters
};

/// The last day of the years upcoming lists.
constexpr int32_t upcoming_last_year = 9999;

/// Lists the days of the request to out. Returns 0, or 1 (with a line on
/// err) when the library directory cannot be read.
int list_upcoming(const UpcomingRequest& request, FILE* out, FILE* err);

/// Parses "YYYY-MM-DD" of a year 1 to 9999 into date; false when it is not
/// such a date.
bool parse_iso_date(const std::string& text, ShownDate& date);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_UPCOMING_H
