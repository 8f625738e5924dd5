// zorvbook upcoming against ZORV itself: for each day, the tsv lines must
// be the birthdays, events and reminders that ZORV -F prints for that day.
#include "agenda/upcoming.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "book/dates.h"
#include "date/gregorian.h"
#include "testing/captured_output.h"
#include "testing/temp_dir.h"
#include "testing/unprivileged.h"
#include "testing/zorv_day.h"
#include "zorvbook/zorvbook_main.h"

namespace zorv {
namespace {

using Lines = std::vector<std::string>;

// The entries ZORV prints on a day, as upcoming's tsv lines.
Lines zorv_entries(const std::string& library, const ShownDate& date) {
  char iso[16];
  snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
  Lines entries;
  for (const ShownEntry& entry : zorv_entries_on(library, date.year, date.month, date.day)) {
    entries.push_back(std::string(iso) + "\t" + entry.kind + "\t" +
                      (entry.year_shown ? std::to_string(entry.year) : "") + "\t" + entry.text);
  }
  return entries;
}

// A date written YYYY-MM-DD.
ShownDate day_of(const char* iso) {
  CivilDate day{};
  EXPECT_TRUE(parse_day(iso, CivilDate{2026, 1, 1}, day)) << iso;
  return shown_date(day.year, day.month, day.day);
}

// upcoming's tsv lines, by date.
std::map<std::string, Lines> upcoming_tsv(const std::string& library, const char* from, int days) {
  UpcomingRequest request;
  request.from = day_of(from);
  request.days = days;
  request.library = library;
  std::map<std::string, Lines> by_date;
  int visited = 0;
  const UpcomingResult result =
      read_upcoming(request, [&](const ShownDate& date, const std::vector<const Listed*>& entries) {
        ++visited;
        for (EntryKind kind : {EntryKind::birthday, EntryKind::event, EntryKind::reminder}) {
          for (const Listed* entry : entries) {
            if (entry->record.kind != kind) continue;
            std::string line;
            append_entry_as_tsv(line, date, entry->record);
            by_date[line.substr(0, 10)].push_back(line);
          }
        }
        return true;
      });
  EXPECT_EQ(result.listing_error, 0);
  EXPECT_TRUE(result.unread.empty());
  EXPECT_EQ(visited, days);
  return by_date;
}

void expect_agreement(const std::string& library, const char* from, int days) {
  const std::map<std::string, Lines> listed = upcoming_tsv(library, from, days);
  ShownDate date = day_of(from);
  size_t entries = 0;
  for (int i = 0; i < days; ++i) {
    char iso[16];
    snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
    const auto found = listed.find(iso);
    const Lines expected = zorv_entries(library, date);
    EXPECT_EQ(found == listed.end() ? Lines{} : found->second, expected) << iso;
    entries += expected.size();
    int32_t y = date.year, m = date.month, d = date.day + 1;
    if (!is_valid_date(y, m, d)) d = 1, ++m;
    if (m > 12) m = 1, ++y;
    date = shown_date(y, m, d);
  }
  EXPECT_GT(entries, static_cast<size_t>(days));
}

TEST(Upcoming, AgreesWithZorvOnEveryDayOfALeapYearOfTheSampleLibrary) {
  expect_agreement(ZORV_SAMPLE_LIBRARY, "2024-01-01", 366);
  // And the end of a common year's February, where 28 February shows the
  // birthdays of the 29th.
  expect_agreement(ZORV_SAMPLE_LIBRARY, "2027-02-20", 12);
}

// A generated library with what ZORV treats specially: hidden and missing
// years, years B.C., long texts, DOS line ends, month files, and one day
// with more entries than ZORV shows.
TEST(Upcoming, AgreesWithZorvOnAGeneratedLibrary) {
  TempDir library;
  std::mt19937 engine(19971026);
  const auto random = [&engine] { return static_cast<int>(engine() % 1000000); };
  for (const char* name : {"a.own", "b.own", "c.all", "d.Dec", "e.Jan", "f.Feb", "g.dec"}) {
    std::string lines;
    const bool dos = name[0] == 'c';
    for (int i = 0; i < 400; ++i) {
      const int month = name[2] == 'D' || name[2] == 'd' ? 12
                        : name[2] == 'J'                 ? 1
                        : name[2] == 'F'                 ? 2
                                                         : 1 + random() % 12;
      const int day = 1 + random() % (month == 2 ? 29 : 28);
      const char kind = "BSbs"[random() % 4];
      const int year = random() % 4000 - 1000;
      char record[64];
      const int shape = random() % 5;
      if (shape == 0) {
        snprintf(record, sizeof record, "%c%02d%02d     ", kind, month, day);
      } else {
        snprintf(record, sizeof record, "%c%02d%02d%4d%c", kind, month, day, year,
                 shape == 1 ? 'C' : ' ');
      }
      std::string text = "Entry " + std::to_string(i) + " of " + name;
      if (random() % 7 == 0) text += " " + std::string(90, 'x') + "\xC3\xA9";
      lines += record + text + (dos ? "\r\n" : "\n");
      // Reminders among them, of every form, in the month files too (where
      // they show only in the file's month), and lines that only look like
      // one.
      if (random() % 20 == 0) {
        static const char* const rules[] = {
            "R**01     ", "R**-1     ", "R**31     ", "R12SUN    ", "R**MON    ", "R**FRI-1  ",
            "R02SUN+5  ", "R01SAT-2  ", "RE        ", "RE-46     ", "RE+365    ", "R12242023 ",
            "R01012024W", "R12302023F", "R01312023M", "r**TUE+2  ", "Remember  ", "R**32     "};
        lines += std::string(rules[random() % 18]) + "Reminder " + std::to_string(i) + " of " +
                 name + (dos ? "\r\n" : "\n");
      }
    }
    if (name[0] == 'a') {
      for (int i = 0; i < 210; ++i) lines += "S12311999 Crowded " + std::to_string(i) + "\n";
      // A day the table fills on with reminders too.
      for (int i = 0; i < 150; ++i) lines += "S01012024 Filler " + std::to_string(i) + "\n";
      for (int i = 0; i < 80; ++i) lines += "R**01     Monthly " + std::to_string(i) + "\n";
    }
    library.write(name, lines);
  }
  expect_agreement(library.path(), "2023-12-20", 75);
  expect_agreement(library.path(), "2027-02-20", 12);
  expect_agreement(library.path(), "2024-03-25", 20);  // Easter 2024 is 31 March
}

struct Outcome {
  std::string out, err;
  int status;
};

Outcome zorvbook(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "zorvbook");
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  CapturedOutput out, err;
  const int status =
      zorvbook_main(static_cast<int>(argv.size()), argv.data(), out.file(), err.file());
  return Outcome{out.text(), err.text(), status};
}

TEST(Upcoming, TextForPeople) {
  TempDir library;
  library.write("family.own",
                "B10261952 Jane Doe\nB1026    CSecret\nS10261881 The gunfight\nB1027     Ann\n"
                "S1027 -44 Long ago\nS10272026 This year\n");
  const Outcome run = zorvbook({"upcoming", "--from", "2026-10-25", "--days", "3", library.path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Monday, 26 October 2026\n"
            "  birthday  Jane Doe (turns 74)\n"
            "  birthday  Secret\n"
            "  event     The gunfight (145 years ago)\n"
            "\n"
            "Tuesday, 27 October 2026\n"
            "  birthday  Ann\n"
            "  event     Long ago (2069 years ago)\n"
            "  event     This year (this year)\n");
  EXPECT_EQ(zorvbook({"upcoming", "--from", "2026-10-25", "--days", "1", library.path()}).out,
            "No birthdays or events in the 1 day from Sunday, 25 October 2026.\n");
}

// A datebook that cannot be read is said, and the rest is still listed.
TEST(Upcoming, WhatCannotBeReadIsSaidAndTheRestListed) {
  TempDir library;
  chmod(library.path().c_str(), 0755);
  library.write("a.own", "B10261952 Jane Doe\n");
  library.write("b.own", "B10261953 Hidden\n");
  chmod(library.at("b.own").c_str(), 0);
  const std::string said = as_unprivileged([&library] {
    const Outcome run = zorvbook(
        {"upcoming", "--from", "2026-10-26", "--days", "1", "--format", "tsv", library.path()});
    return std::to_string(run.status) + "|" + run.out + "|" + run.err;
  });
  EXPECT_EQ(said, "1|2026-10-26\tbirthday\t1952\tJane Doe\n|zorvbook: " + library.path() +
                      "/b.own: cannot open: Permission denied\n");
}

// One reading of the library serves every day: the 200-a-day limit and
// ZORV's order hold on each, the month files only in their month.
TEST(Upcoming, EachDayAsZorvKeepsIt) {
  TempDir library;
  std::string crowded;
  for (int i = 0; i < 250; ++i)
    crowded += "S1026" + std::to_string(1000 + i) + " e" + std::to_string(i) + "\n";
  library.write("a.own", crowded + "B10271952 Ann\n");
  library.write("b.all", "B10261960 Late\nB10271960 Bob\n");
  library.write("c.Oct", "B10271970 Cid\nB11011970 Never, in an October file\n");
  library.write("d.Nov", "B11011980 Dee\n");
  const std::map<std::string, Lines> days = upcoming_tsv(library.path(), "2026-10-26", 7);
  ASSERT_EQ(days.at("2026-10-26").size(), 200u);
  EXPECT_EQ(days.at("2026-10-26").back(), "2026-10-26\tevent\t1199\te199");
  EXPECT_EQ(days.at("2026-10-27"),
            (Lines{"2026-10-27\tbirthday\t1952\tAnn", "2026-10-27\tbirthday\t1960\tBob",
                   "2026-10-27\tbirthday\t1970\tCid"}));
  EXPECT_EQ(days.at("2026-11-01"), (Lines{"2026-11-01\tbirthday\t1980\tDee"}));
  EXPECT_EQ(days.size(), 3u);
}

}  // namespace
}  // namespace zorv
