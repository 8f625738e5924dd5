/*
 * Gathers the records of all paths into one vector, sorts them, and turns each distinct one into a
 * yearly all-day event in a libical component tree, which is then printed to a string. read_path()
 * tells libraries from single files and read_records() decodes the lines; after that the datebooks
 * are no longer needed, since an ExportRecord owns its text. A file that cannot be opened or a
 * date that does not exist is reported and the rest goes on, so a returned calendar can be
 * incomplete and the caller has to look at the diagnostics.
 */
#include "zorvbook/export.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <tuple>

#include "date/gregorian.h"
#include "datebook/format.h"
#include "datebook/library.h"
#include "platform/dir_listing.h"
#include "version.h"
#include "zorvbook/files.h"
#include "zorvbook/pieces.h"

namespace zorv {

namespace {

// The year an event starts in when the record shows none (no year, a hidden
// one, or one B.C.): a leap year, so that 29 February exists, and the year
// phones write for a birthday without one. zorvbook import reads it back
// as no year.
constexpr int32_t placeholder_year = 1604;

// One record reduced to what may be shown. Sorting, the UID and the event all work from these
// fields, so nothing dropped here can reach the calendar.
struct ExportRecord {
  bool birthday;
  int32_t month;
  int32_t day;
  int32_t year;  // as ZORV shows it: 0 when it shows none or hides it
  std::string text;
};

// The records of one datebook file, as ZORV reads them.
void read_records(const std::string& path, std::vector<ExportRecord>& records,
                  Diagnostics& diagnostics) {
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    diagnostics.report(Severity::error, path, 0, 0, format("cannot open: %s", strerror(errno)));
    return;
  }
  // Returning from the callback skips just this piece; the ones after it are still read.
  for_each_piece(bytes, [&](const char* piece, size_t length, size_t line, size_t column) {
    const LineKind kind = line_kind(piece[0]);
    if (kind != LineKind::birthday && kind != LineKind::event) return;
    const Record record = read_record(piece, length);
    if (!is_record_date(record.month, record.day)) {
      diagnostics.report(Severity::warning, path, line, column + month_offset,
                         format("month %d, day %d is not a date: the record is left out",
                                record.month, record.day));
      return;
    }
    char text[entry_text_max + 1];
    size_t text_length = entry_text(record, text);
    if (text_length > 0 && text[text_length - 1] == '\n') --text_length;
    // A hidden year becomes 0 already here, so it enters neither the event nor the hash in its
    // UID.
    const int32_t year = record.hide_year ? 0 : record.year;
    records.push_back(ExportRecord{kind == LineKind::birthday, record.month, record.day, year,
                                   std::string(text, text_length)});
  });
}

void read_path(const std::string& path, std::vector<ExportRecord>& records,
               Diagnostics& diagnostics) {
  struct stat status;
  // A path that does not exist also takes this branch, and read_records() then reports that it
  // cannot be opened.
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    read_records(path, records, diagnostics);
    return;
  }
  DirListing listing;
  std::string dir;
  if (!list_library(path, listing, dir, diagnostics)) return;
  for_each_datebook(listing, [&](size_t i, int32_t) {
    read_records(dir + listing.name(i), records, diagnostics);
  });
}

// A UID that is the same for the same record in every run: a hash of what
// the record shows.
std::string uid_of(const ExportRecord& record) {
  uint64_t hash = 0xCBF29CE484222325ULL;  // 64-bit FNV-1a
  // For Jane Doe, born 26 October 1952, the key is "B10261952|Jane Doe". The bar keeps year and
  // text apart: without it, year 1 with text "9 x" and year 19 with text " x" would hash alike.
  // Changing this layout changes the UIDs, and calendar programs would take a new export for
  // different events.
  const std::string key =
      format("%c%02d%02d%d|", record.birthday ? 'B' : 'S', record.month, record.day, record.year) +
      record.text;
  // Taking the bytes as unsigned char keeps those above 0x7F from being sign-extended into the
  // upper bits of the hash.
  for (unsigned char c : key) hash = (hash ^ c) * 0x100000001B3ULL;
  return format("%016llx@zorvbook", static_cast<unsigned long long>(hash));
}

// -44 gives "44 B.C."; event_of() does not call this for year 0.
std::string year_text(int32_t year) {
  return year > 0 ? std::to_string(year) : std::to_string(-year) + " B.C.";
}

icaltimetype date_of(int32_t year, int32_t month, int32_t day) {
  icaltimetype date = icaltime_null_date();
  date.year = year;
  date.month = month;
  date.day = day;
  date.is_date = 1;
  return date;
}

// Builds one event, which the caller owns until it is added to a calendar. The start year may be
// the placeholder, so the record's own year is carried separately at the end.
icalcomponent* event_of(const ExportRecord& record, LeapDay leap_day, const icaltimetype& stamp) {
  const bool leap_day_record = record.month == 2 && record.day == 29;
  // A year of ours only where the next day still has one (9999 does not).
  int32_t start_year = record.year >= 1 && record.year <= 9998 ? record.year : placeholder_year;
  // 29 February 1953 does not exist, so such a record starts in 1604 too, while its description
  // still says 1953.
  if (leap_day_record && !is_leap_year(start_year)) start_year = placeholder_year;
  const icaltimetype start = date_of(start_year, record.month, record.day);
  icaltimetype end = start;
  // DTEND is the first day after the event: 26 October ends on the 27th, and 31 December 1952 on 1
  // January 1953. That carry into the next year is why 9999 cannot be a start year.
  icaltime_adjust(&end, 1, 0, 0, 0);

  const char* rule = "FREQ=YEARLY";
  // Other dates need no more than the yearly rule, which repeats the month and day of DTSTART. For
  // 29 February, BYMONTHDAY=-1 is the last day of the month, the 29th or the 28th. Day 60 of the
  // year is 31 + 29 in a leap year, 29 February itself, and one past 31 + 28 in a common year, 1
  // March.
  if (leap_day_record) {
    rule = leap_day == LeapDay::skip    ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"
           : leap_day == LeapDay::feb28 ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"
                                        : "FREQ=YEARLY;BYYEARDAY=60";
  }
  icalcomponent* event = icalcomponent_new_vevent();
  icalcomponent_add_property(event, icalproperty_new_uid(uid_of(record).c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  icalcomponent_add_property(event, icalproperty_new_dtstart(start));
  icalcomponent_add_property(event, icalproperty_new_dtend(end));
  icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule)));
  icalcomponent_add_property(event, icalproperty_new_summary(record.text.c_str()));
  icalcomponent_add_property(
      event, icalproperty_new_categories(record.birthday ? "Birthday" : "On this day"));
  icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  if (record.year != 0) {
    const std::string description = (record.birthday ? "Born in " : "In ") + year_text(record.year);
    icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
    // The exact number, -44 for 44 B.C., which DTSTART does not carry. It also tells a record
    // really of 1604 from one that merely starts there.
    icalproperty* year = icalproperty_new_x(std::to_string(record.year).c_str());
    icalproperty_set_x_name(year, "X-ZORV-YEAR");
    icalcomponent_add_property(event, year);
  }
  return event;
}

}  // namespace

std::string export_calendar(const std::vector<std::string>& paths, LeapDay leap_day, time_t stamp,
                            Diagnostics& diagnostics) {
  std::vector<ExportRecord> records;
  for (const std::string& path : paths) read_path(path, records, diagnostics);
  // The order of paths and directory entries thus has no effect on the output. Within a day events
  // come before birthdays, as false sorts before true.
  std::stable_sort(records.begin(), records.end(),
                   [](const ExportRecord& a, const ExportRecord& b) {
                     return std::tie(a.month, a.day, a.birthday, a.text, a.year) <
                            std::tie(b.month, b.day, b.birthday, b.text, b.year);
                   });

  icalcomponent* calendar = icalcomponent_new_vcalendar();
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(
      calendar,
      icalproperty_new_prodid((std::string("-//ZORV//zorvbook ") + zorv_version + "//EN").c_str()));
  icalcomponent_add_property(calendar, icalproperty_new_calscale("GREGORIAN"));
  const icaltimetype dtstamp =
      icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
  std::set<std::string> uids;  // a record written twice is one event
  for (const ExportRecord& record : records) {
    // A record with a hidden year and one without a year share a UID when kind, date and text
    // agree, so they become one event as well.
    if (!uids.insert(uid_of(record)).second) continue;
    // The calendar takes over the event, and icalcomponent_free() below releases the whole tree.
    icalcomponent_add_component(calendar, event_of(record, leap_day, dtstamp));
  }
  // The _r variant hands over a buffer of its own, so the text is copied and the buffer freed
  // here.
  char* text = icalcomponent_as_ical_string_r(calendar);
  std::string calendar_text = text != nullptr ? text : "";
  free(text);
  icalcomponent_free(calendar);
  return calendar_text;
}

}  // namespace zorv
