// zorvbook export against ZORV itself: the events of the calendar, expanded
// by libical's recurrence rules, fall on the days ZORV shows the records.
#include "exchange/export.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "book/record_lines.h"
#include "date/gregorian.h"
#include "datebook/format.h"
#include "exchange/import.h"
#include "platform/utf8.h"
#include "testing/captured_output.h"
#include "testing/temp_dir.h"
#include "testing/zorv_day.h"
#include "writing/merge.h"

namespace zorv {
namespace {

constexpr time_t stamp = 1766188800;  // 2025-12-20

std::string exported(const std::vector<std::string>& paths, LeapDay leap_day = LeapDay::zorv,
                     std::string* said = nullptr, bool* whole = nullptr) {
  Diagnostics diagnostics;
  std::string calendar;
  const bool done = export_calendar(ExportRequest{paths, leap_day, stamp}, diagnostics,
                                    [&calendar](std::string_view text) {
                                      calendar += text;
                                      return true;
                                    });
  if (said != nullptr) {
    said->clear();
    for (const Diagnostic& d : diagnostics.items()) *said += render(d);
  }
  if (whole != nullptr) *whole = done;
  return calendar;
}

// An entry as a day shows it: birthday or event, the year shown (0 for
// none), the text.
using Entry = std::tuple<std::string, int32_t, std::string>;
using Day = std::set<Entry>;

// What ZORV shows on a date.
Day zorv_day(const std::string& library, int32_t year, int32_t month, int32_t day) {
  Day entries;
  for (const ShownEntry& entry : zorv_entries_on(library, year, month, day)) {
    entries.insert({entry.kind, entry.year, entry.text});
  }
  return entries;
}

// The events of a calendar on each day of a year, by (month, day), read
// with libical: its recurrence rules expanded, the year from X-ZORV-YEAR.
std::map<std::pair<int32_t, int32_t>, Day> calendar_days(const std::string& calendar,
                                                         int32_t year) {
  std::map<std::pair<int32_t, int32_t>, Day> days;
  icalcomponent* root = icalparser_parse_string(calendar.c_str());
  EXPECT_NE(root, nullptr);
  if (root == nullptr) return days;
  for (icalcomponent* event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
       event != nullptr; event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
    std::string kind = "event";
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
      if (strcmp(icalproperty_get_categories(p), "Birthday") == 0) kind = "birthday";
      if (strcmp(icalproperty_get_categories(p), "Reminder") == 0) kind = "reminder";
    }
    int32_t shown_year = 0;
    bool hidden = false;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
      if (strcmp(icalproperty_get_x_name(p), "X-ZORV-YEAR") == 0) {
        shown_year = atoi(icalproperty_get_x(p));
      }
      hidden = hidden || (strcmp(icalproperty_get_x_name(p), "X-ZORV-HIDE-YEAR") == 0 &&
                          strcmp(icalproperty_get_x(p), "TRUE") == 0);
    }
    if (hidden) shown_year = 0;
    const std::string summary = icalcomponent_get_summary(event);
    const icaltimetype start = icalcomponent_get_dtstart(event);
    const icaltimetype end = icalcomponent_get_dtend(event);
    // A time shows before the text, as ZORV shows it; a span of days is
    // shown on each, with its day.
    std::string text = summary;
    int32_t span = 1;
    if (!start.is_date) {
      char time[32];
      if (icaltime_is_null_time(end) || (end.hour == start.hour && end.minute == start.minute)) {
        snprintf(time, sizeof time, "%02d:%02d ", start.hour, start.minute);
      } else {
        snprintf(time, sizeof time, "%02d:%02d-%02d:%02d ", start.hour, start.minute, end.hour,
                 end.minute);
      }
      text = time + summary;
    } else if (!icaltime_is_null_time(end)) {
      icaltimetype at = start;
      for (span = 0; icaltime_compare_date_only(at, end) < 0; ++span)
        icaltime_adjust(&at, 1, 0, 0, 0);
    }
    std::set<std::tuple<int, int, int>> left_out;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
      const icaltimetype day = icalproperty_get_exdate(p);
      left_out.insert({day.year, day.month, day.day});
    }
    const auto shown_from = [&](icaltimetype when) {
      if (left_out.count({when.year, when.month, when.day}) != 0) return;
      for (int32_t k = 0; k < span; ++k) {
        icaltimetype day = when;
        icaltime_adjust(&day, k, 0, 0, 0);
        if (day.year != year) continue;
        const std::string shown =
            span > 1 ? text + " (day " + std::to_string(k + 1) + " of " + std::to_string(span) + ")"
                     : text;
        days[{day.month, day.day}].insert({kind, shown_year, shown});
      }
    };
    icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (rrule == nullptr) {
      // A reminder of its dates alone: its start and every RDATE.
      bool start_listed = false;
      for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
           p != nullptr; p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaltimetype when = icalproperty_get_rdate(p).time;
        start_listed = start_listed || icaltime_compare_date_only(when, start) == 0;
        shown_from(when);
      }
      if (!start_listed) shown_from(start);
      continue;
    }
    const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
    icalrecur_iterator* occurrences = icalrecur_iterator_new(rule, start);
    for (icaltimetype when = icalrecur_iterator_next(occurrences);
         !icaltime_is_null_time(when) && when.year <= year;
         when = icalrecur_iterator_next(occurrences)) {
      shown_from(when);
    }
    icalrecur_iterator_free(occurrences);
  }
  icalcomponent_free(root);
  return days;
}

// Every day of the year shows the same in ZORV and in the calendar.
void expect_zorv_agrees(const std::string& library, const std::string& calendar, int32_t year,
                        size_t* entries = nullptr) {
  const auto days = calendar_days(calendar, year);
  size_t seen = 0;
  for (int32_t month = 1; month <= 12; ++month) {
    for (int32_t day = 1; day <= month_length(year, month); ++day) {
      const auto found = days.find({month, day});
      const Day expected = zorv_day(library, year, month, day);
      EXPECT_EQ(found == days.end() ? Day{} : found->second, expected)
          << year << "-" << month << "-" << day;
      seen += expected.size();
    }
  }
  if (entries != nullptr) *entries = seen;
}

TEST(Export, AgreesWithZorvOnEveryDayOfTheSampleLibrary) {
  const std::string calendar = exported({ZORV_SAMPLE_LIBRARY});
  for (int32_t year : {2024, 2027}) {
    size_t entries = 0;
    expect_zorv_agrees(ZORV_SAMPLE_LIBRARY, calendar, year, &entries);
    EXPECT_GT(entries, 366u) << year;
  }
}

// Generated libraries with what a record can hold: no year, a hidden one,
// years B.C. and short ones, 29 February, long texts cut before a UTF-8
// character, characters iCalendar escapes, DOS line ends, month files.
std::string generated_library(const TempDir& library, unsigned seed) {
  std::mt19937 engine(seed);
  const auto random = [&engine](int n) {
    return static_cast<int>(engine() % static_cast<unsigned>(n));
  };
  for (const char* name : {"a.own", "b.all", "c.Feb"}) {
    std::string lines;
    for (int i = 0; i < 150; ++i) {
      const int month = name[2] == 'F' ? 2 : 1 + random(12);
      const int day = random(20) == 0 ? 29 : 1 + random(28);
      if (month != 2 && day == 29 && random(2) == 0) continue;
      const int years[] = {0, 1952, -44, 52, 9999, -999, 1604, 2024};
      std::string text =
          "Record " + std::to_string(i) + " of " + name + ", with; commas\\ and more";
      if (random(4) == 0) {
        text +=
            " " + std::string(static_cast<size_t>(40 + random(40)), 'x') + "\xC3\xA9\xE2\x82\xAC";
      }
      RecordLine record = new_record(random(2) ? EntryKind::birthday : EntryKind::event, month, day,
                                     years[random(8)], text);
      record.hide_year = random(5) == 0;
      std::string line = line_of(record);
      EXPECT_FALSE(line.empty());
      if (random(3) == 0) line[0] = static_cast<char>(line[0] - 'A' + 'a');  // b and s
      lines += line + (name[0] == 'b' ? "\r\n" : "\n");
    }
    library.write(name, lines);
  }
  return library.path();
}

TEST(Export, AgreesWithZorvOnEveryDayOfGeneratedLibraries) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    TempDir library;
    generated_library(library, seed);
    const std::string calendar = exported({library.path()});
    for (int32_t year : {2024, 2027}) expect_zorv_agrees(library.path(), calendar, year);
  }
}

// A calendar's events, each without its UID line, sorted.
std::vector<std::string> events_without_uids(const std::string& calendar) {
  std::vector<std::string> events;
  for (size_t at = calendar.find("BEGIN:VEVENT"); at != std::string::npos;
       at = calendar.find("BEGIN:VEVENT", at + 1)) {
    std::string event = calendar.substr(at, calendar.find("END:VEVENT", at) - at);
    const size_t uid = event.find("\r\nUID:");
    if (uid != std::string::npos) event.erase(uid, event.find("\r\n", uid + 2) - uid);
    events.push_back(event);
  }
  std::sort(events.begin(), events.end());
  return events;
}

// Imported back into a datebook, the export shows on every day what the
// library showed.
TEST(Export, ImportedBackShowsTheSame) {
  TempDir library, back;
  generated_library(library, 7);
  const Imported imported = import_bytes(exported({library.path()}), "export.ics");
  EXPECT_EQ(imported.outcome.message, "");
  EXPECT_TRUE(imported.skipped.empty()) << imported.skipped.front().reason;
  MergeCount count;
  EXPECT_TRUE(merge_into(back.at("back.own"), sorted_unique(imported.records), count).is_ok());
  // And exported again, it is the same calendar: the same events, each as
  // it was (their UIDs aside, which count records of one text in the order
  // read).
  EXPECT_EQ(events_without_uids(exported({back.path()})),
            events_without_uids(exported({library.path()})));
  for (int32_t year : {2024, 2027}) {
    for (int32_t month = 1; month <= 12; ++month) {
      for (int32_t day = 1; day <= month_length(year, month); ++day) {
        EXPECT_EQ(zorv_day(back.path(), year, month, day),
                  zorv_day(library.path(), year, month, day))
            << year << "-" << month << "-" << day;
      }
    }
  }
}

// What clients count on: CR LF line ends, lines of at most 75 octets, no
// UTF-8 character split by a fold, the same UID for the same record.
TEST(Export, LinesAndUids) {
  TempDir library;
  library.write("a.own", "B10261952 " + std::string(81, 'x') + "\n");
  library.write("b.own",
                "B10261952 Jane Doe, n\xC3\xA9"
                "e \xE2\x80\x9CJD\xE2\x80\x9D " +
                    std::string(30, 'a') +
                    "\xF0\x9F\x8E\x82\xF0\x9F\x8E\x82\xF0\x9F\x8E\x82\n"
                    "S02291960 " +
                    std::string(70, 'e') + "\xC3\xA9\xC3\xA9\xC3\xA9\n" + "B02291988 Leap Larry\n");
  const std::string calendar = exported({library.path()});
  ASSERT_FALSE(calendar.empty());
  size_t start = 0;
  while (start < calendar.size()) {
    const size_t end = calendar.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at " << start;
    const std::string line = calendar.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_TRUE(is_utf8(line.data(), line.size())) << "a fold splits a character: " << line;
    start = end + 2;
  }
  EXPECT_EQ(exported({library.path()}), calendar);  // the same every run
  EXPECT_NE(calendar.find("DTSTAMP:20251220T000000Z\r\n"), std::string::npos);
  // The rule of 29 February, its parts in any order: an event's, or a
  // birthday's.
  const auto leap_rule = [&library](LeapDay leap_day, const char* first = "19600229") {
    const std::string text = exported({library.path()}, leap_day);
    const size_t rule = text.find("RRULE:", text.find(std::string("DTSTART;VALUE=DATE:") + first));
    std::vector<std::string> parts;
    std::istringstream split(text.substr(rule + 6, text.find("\r\n", rule) - rule - 6));
    for (std::string part; std::getline(split, part, ';');) parts.push_back(part);
    std::sort(parts.begin(), parts.end());
    std::string joined;
    for (const std::string& part : parts) joined += part + ";";
    return joined;
  };
  EXPECT_EQ(leap_rule(LeapDay::zorv), "BYMONTH=2;BYMONTHDAY=29;FREQ=YEARLY;");
  EXPECT_EQ(leap_rule(LeapDay::zorv, "19880229"), "BYMONTH=2;BYMONTHDAY=-1;FREQ=YEARLY;");
  EXPECT_EQ(leap_rule(LeapDay::skip, "19880229"), "BYMONTH=2;BYMONTHDAY=29;FREQ=YEARLY;");
  EXPECT_EQ(leap_rule(LeapDay::skip), "BYMONTH=2;BYMONTHDAY=29;FREQ=YEARLY;");
  EXPECT_EQ(leap_rule(LeapDay::feb28), "BYMONTH=2;BYMONTHDAY=-1;FREQ=YEARLY;");
  EXPECT_EQ(leap_rule(LeapDay::mar1), "BYYEARDAY=60;FREQ=YEARLY;");
}

// Many records: thousands of texts, one text on hundreds of days, the same
// record written twice. One event a record, each with a UID of its own,
// the second of a record again none.
TEST(Export, ThousandsOfRecordsEachOneEvent) {
  TempDir library;
  std::string lines;
  for (int i = 0; i < 3000; ++i) {
    char line[64];
    snprintf(line, sizeof line, "S%02d%02d     Record %d\n", 1 + i % 12, 1 + i % 28, i);
    lines += line;
  }
  for (int i = 0; i < 700;
       ++i) {  // one text on 84 days (12 and 28 meet every 84), most more than once
    char line[64];
    snprintf(line, sizeof line, "S%02d%02d     Market day\n", 1 + i % 12, 1 + i % 28);
    lines += line;
  }
  library.write("a.own", lines + "S0101     Record 0\n");
  const std::string calendar = exported({library.path()});
  std::set<std::string> uids;
  size_t events = 0;
  for (size_t at = calendar.find("\r\nUID:"); at != std::string::npos;
       at = calendar.find("\r\nUID:", at + 1)) {
    ++events;
    uids.insert(calendar.substr(at + 6, calendar.find("\r\n", at + 2) - at - 6));
  }
  EXPECT_EQ(events, 3000u + 84);
  EXPECT_EQ(uids.size(), events) << "a UID is given twice";
}

TEST(Export, HiddenYearsAndYearsBeforeChrist) {
  TempDir library;
  library.write("a.own", "B10261952CSecret\nS0315 -44 Ides of March\nS1225     Christmas\n");
  const std::string calendar = exported({library.path()});
  // A hidden year shows nowhere a calendar shows: it is kept, with the flag,
  // in properties of ours, for import to read back; one B.C. is only in the
  // description.
  const size_t secret = calendar.find("X-ZORV-YEAR:1952\r\nX-ZORV-HIDE-YEAR:TRUE\r\n");
  EXPECT_NE(secret, std::string::npos);
  EXPECT_EQ(calendar.find("1952"), secret + strlen("X-ZORV-YEAR:"));
  EXPECT_EQ(calendar.rfind("1952"), calendar.find("1952"));
  EXPECT_NE(calendar.find("DTSTART;VALUE=DATE:16040315\r\n"), std::string::npos);
  EXPECT_NE(calendar.find("DESCRIPTION:In 44 B.C.\r\n"), std::string::npos);
  EXPECT_NE(calendar.find("DTSTART;VALUE=DATE:16041225\r\n"), std::string::npos);
}

// What ZORV never shows is left out and said; so is what is not a
// datebook file.
TEST(Export, WhatZorvNeverShowsIsLeftOutAndSaid) {
  TempDir library;
  library.write("a.own", "B04311952 Never\n# fine\nB10261952 Jane\nS1310     Nor this\n");
  library.write("b.Dec", "S07041776 Not in December\nS1225     Christmas\n");
  std::string said;
  bool whole = false;
  const std::string calendar = exported({library.path()}, LeapDay::zorv, &said, &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(said,
            library.path() +
                "/a.own:1:2: warning: month 4, day 31 is not a date: the record is left out\n" +
                library.path() +
                "/a.own:4:2: warning: month 13, day 10 is not a date: the record is left out\n" +
                library.path() +
                "/b.Dec:1:2: warning: a record for July in a December file, which ZORV reads "
                "only in December: it never shows, and is left out\n");
  EXPECT_EQ(calendar.find("Never"), std::string::npos);
  EXPECT_EQ(calendar.find("Not in December"), std::string::npos);
  EXPECT_NE(calendar.find("SUMMARY:Jane"), std::string::npos);
  EXPECT_NE(calendar.find("SUMMARY:Christmas"), std::string::npos);
  EXPECT_EQ(exported({"/dev/zero"}, LeapDay::zorv, &said, &whole).rfind("BEGIN:VCALENDAR", 0), 0u);
  EXPECT_EQ(said, "/dev/zero: warning: not a regular file: ZORV never reads it\n");
}

// An input that cannot be read: nothing is written.
TEST(Export, NothingWhenAnInputCannotBeRead) {
  TempDir library;
  library.write("a.own", "B10261952 Jane\n");
  for (const std::string& missing : {library.at("nothing"), std::string()}) {
    std::string said;
    bool whole = true;
    EXPECT_EQ(exported({library.path(), missing}, LeapDay::zorv, &said, &whole), "");
    EXPECT_FALSE(whole);
    EXPECT_NE(said.find("error: "), std::string::npos) << said;
  }
  // A write that fails ends the export.
  Diagnostics diagnostics;
  size_t writes = 0;
  EXPECT_FALSE(export_calendar(ExportRequest{{ZORV_SAMPLE_LIBRARY}, LeapDay::zorv, stamp},
                               diagnostics, [&writes](std::string_view) { return ++writes < 3; }));
  EXPECT_EQ(writes, 3u);
}

// A text that is not UTF-8 is read as Windows-1252 and said; control
// characters are left out. Both Python readers read the result.
TEST(Export, TextsBecomeValidUtf8) {
  TempDir library;
  library.write("a.own",
                "B10261952 M\xFCller \x80\n"
                "S10271952 Clear\x1b[2J \xC2\x9B"
                "screen\x7F\n");
  std::string said;
  const std::string calendar = exported({library.path()}, LeapDay::zorv, &said);
  EXPECT_NE(calendar.find("SUMMARY:M\xC3\xBCller \xE2\x82\xAC\r\n"), std::string::npos) << calendar;
  EXPECT_NE(calendar.find("SUMMARY:Clear[2J screen\r\n"), std::string::npos) << calendar;
  EXPECT_TRUE(is_utf8(calendar.data(), calendar.size()));
  EXPECT_EQ(said, library.path() +
                      "/a.own:1:11: warning: the text is not UTF-8: it is exported as "
                      "Windows-1252 text\n");
}

}  // namespace
}  // namespace zorv
