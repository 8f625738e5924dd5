// zorvbook upcoming: the birthdays and events ZORV would show on each of
// the next days, from one reading of the library with ZORV's own code.
#ifndef ZORV_AGENDA_UPCOMING_H
#define ZORV_AGENDA_UPCOMING_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datebook/format.h"
#include "datebook/reader.h"
#include "settings/shown_date.h"

namespace zorv {

struct UpcomingRequest {
  ShownDate from;       // a valid date of the years 1 to 9999
  int32_t days = 7;     // 1 is that day alone; none beyond 31 December 9999
  std::string library;  // the library directory, at most library_dir_max characters
};

/// A datebook that could not be read, and why.
struct Unread {
  std::string path;
  ReadOutcome outcome;
};

struct UpcomingResult {
  int listing_error = 0;       // the errno of a library directory that cannot be listed
  std::vector<Unread> unread;  // the datebooks that cannot be opened or read
};

/// One day and its entries as ZORV keeps them, in the order it reads them.
/// Returns false to stop.
using UpcomingDay =
    std::function<bool(const ShownDate& date, const std::vector<const RecordLine*>& entries)>;

/// Reads the library once and calls visit for every day of the request in
/// turn, days without entries included.
UpcomingResult read_upcoming(const UpcomingRequest& request, const UpcomingDay& visit);

/// Calls visit(entry) for a day's entries as ZORV lists them: the
/// birthdays, then the events, each in the order read.
template <class Visit>
void for_each_listed(const std::vector<const RecordLine*>& entries, Visit&& visit) {
  for (const EntryKind kind : {EntryKind::birthday, EntryKind::event}) {
    for (const RecordLine* entry : entries) {
      if (entry->kind == kind) visit(*entry);
    }
  }
}

/// Appends "Monday, 26 October 2026".
void append_day_heading(std::string& out, const ShownDate& date);

/// Appends an entry as people read it: "  birthday  Jane Doe (turns 74)".
void append_entry_for_people(std::string& out, const ShownDate& date, const RecordLine& entry);

/// Appends an entry as a line of tab-separated values: DATE, KIND, YEAR,
/// TEXT.
void append_entry_as_tsv(std::string& out, const ShownDate& date, const RecordLine& entry);

}  // namespace zorv

#endif  // ZORV_AGENDA_UPCOMING_H
