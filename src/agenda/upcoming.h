// zorvbook upcoming: the birthdays and events ZORV would show on each of
// the next days, from one reading of the library with ZORV's own code.
#ifndef ZORV_AGENDA_UPCOMING_H
#define ZORV_AGENDA_UPCOMING_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "book/record_clauses.h"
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

/// An entry of a day, and where its line is.
struct Listed {
  RecordLine record;                       // with its showing on the day
  const std::string* file;                 // as ZORV names it
  size_t line;                             // from 1
  const RecordClauses* clauses = nullptr;  // its attribute lines, if it has any
  int32_t warn_days = 0;                   // its warning (datebook/clauses.h), 0 for none
};

/// One day and its entries as ZORV keeps them, in the order it reads them.
/// Returns false to stop.
using UpcomingDay =
    std::function<bool(const ShownDate& date, const std::vector<const Listed*>& entries)>;

/// Reads the library once and calls visit for every day of the request in
/// turn, days without entries included.
UpcomingResult read_upcoming(const UpcomingRequest& request, const UpcomingDay& visit);

/// Calls visit(entry) for a day's entries as ZORV lists them: the
/// birthdays, then the events, then the reminders, each in the order read
/// but those with a time, which come last in time order.
template <class Visit>
void for_each_listed(const std::vector<const Listed*>& entries, Visit&& visit) {
  std::vector<const Listed*> timed;
  for (const EntryKind kind : {EntryKind::birthday, EntryKind::event, EntryKind::reminder}) {
    timed.clear();
    for (const Listed* entry : entries) {
      if (entry->record.kind != kind) continue;
      if (entry->record.showing.timed) {
        timed.push_back(entry);
      } else {
        visit(*entry);
      }
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Listed* a, const Listed* b) {
      return a->record.showing.start_minute < b->record.showing.start_minute;
    });
    for (const Listed* entry : timed) visit(*entry);
  }
}

/// Appends "Monday, 26 October 2026".
void append_day_heading(std::string& out, const ShownDate& date);

/// Appends an entry as people read it: "  birthday  Jane Doe (turns 74)".
void append_entry_for_people(std::string& out, const ShownDate& date, const RecordLine& entry);

/// Appends an entry as a line of tab-separated values: DATE, KIND, YEAR,
/// TEXT.
void append_entry_as_tsv(std::string& out, const ShownDate& date, const RecordLine& entry);

/// Appends a day as a JSON object: {"date", "weekday", "entries": [{"kind",
/// "text", "year", "age" or "years_ago", "file", "line"}]}, the year and
/// the age only where a year is known and shown. Texts that are not UTF-8
/// are read as Windows-1252, and control characters escaped, so that the
/// document is always valid JSON.
void append_day_as_json(std::string& out, const ShownDate& date,
                        const std::vector<const Listed*>& entries);

/// What ZORV lists under "Coming up..." on a day, read from the library
/// as ZORV reads it for that day.
struct WarnedResult {
  int listing_error = 0;
  std::vector<Unread> unread;
  std::vector<ComingEntry> entries;  // in ZORV's order
};
WarnedResult read_warned(const ShownDate& date, const std::string& library);

/// Appends an entry coming up as ZORV lists it, its text as zorvbook shows
/// texts: "In 5 days, Sunday, March 14th: Jane Doe (75)".
void append_coming_for_people(std::string& out, const ComingEntry& entry);

/// As tab-separated values: DATE, DAYS_TO_GO, KIND, YEAR, TEXT (the date
/// it falls on; the text as ZORV shows it, its time before it).
void append_coming_as_tsv(std::string& out, const ComingEntry& entry);

/// As a JSON object: {"date", "weekday", "days_to_go", "kind", "text",
/// "year", "age", "warn_days", "time", "end_time"}, as the day's entries.
void append_coming_as_json(std::string& out, const ComingEntry& entry);

/// "birthday", "event" or "reminder".
const char* kind_name(EntryKind kind);

}  // namespace zorv

#endif  // ZORV_AGENDA_UPCOMING_H
