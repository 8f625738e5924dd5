// zorvbook upcoming against ZORV itself: for each day, the tsv lines must
// be the birthdays and events that ZORV -F prints for that day.
#include "zorvbook/upcoming.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "date/gregorian.h"
#include "testing/captured_output.h"
#include "testing/process.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

using Lines = std::vector<std::string>;

// The entries ZORV prints on a day, as upcoming's tsv lines.
Lines zorv_entries(const std::string& library, const ShownDate& date) {
  // -F takes day, month and year without separators: 26 October 2026 becomes -F26102026, while the
  // tsv lines carry 2026-10-26.
  char forced[32], iso[16];
  snprintf(forced, sizeof forced, "-F%02d%02d%04d", date.day, date.month, date.year);
  snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
  const ProcessResult result =
      run_zorv({forced, "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm", "-libdir=" + library});
  EXPECT_EQ(result.status, 0);
  std::istringstream out(result.out);
  Lines entries;
  std::string line, kind;
  // A heading sets kind, and a blank line or the closing line clears it, so only lines under a
  // heading count as entries and whatever else is printed is passed over.
  while (std::getline(out, line)) {
    if (line == "Happy Birthday to...") {
      kind = "birthday";
    } else if (line == "On this day...") {
      kind = "event";
    } else if (line.empty() || line == "That's all for TODAY.") {
      kind.clear();
    } else if (!kind.empty()) {
      std::string year, text = line;
      // An entry with a year has "In ", four columns of year and a space: "In 1952 Jane Doe" gives
      // 1952 and the text from index 8 on. One without a year is indented by the same eight
      // columns.
      if (line.size() >= 8 && line.compare(0, 3, "In ") == 0 && line[7] == ' ') {
        year = line.substr(3, 4);
        // Short years are padded on the left: " -44" becomes "-44", as upcoming prints it. Four
        // blanks would give an empty year, since erase() then takes everything.
        year.erase(0, year.find_first_not_of(' '));
        text = line.substr(8);
      } else if (line.compare(0, 8, "        ") == 0) {
        text = line.substr(8);
      }
      entries.push_back(std::string(iso) + "\t" + kind + "\t" + year + "\t" + text);
    }
  }
  return entries;
}

// upcoming's tsv lines, by date.
std::map<std::string, Lines> upcoming_tsv(const std::string& library, const char* from, int days) {
  UpcomingRequest request;
  EXPECT_TRUE(parse_iso_date(from, request.from));
  request.days = days;
  request.tsv = true;
  request.library = library;
  CapturedOutput out, err;
  EXPECT_EQ(list_upcoming(request, out.file(), err.file()), 0);
  // A day without entries gets no key. The lines of one day keep their printed order, so the
  // comparison covers the order too.
  std::map<std::string, Lines> by_date;
  std::istringstream lines(out.text());
  std::string line;
  while (std::getline(lines, line)) by_date[line.substr(0, 10)].push_back(line);
  return by_date;
}

// Runs ZORV once for each day. The function returns void because ASSERT_TRUE leaves it by a plain
// return.
void expect_agreement(const std::string& library, const char* from, int days) {
  const std::map<std::string, Lines> listed = upcoming_tsv(library, from, days);
  ShownDate date;
  ASSERT_TRUE(parse_iso_date(from, date));
  size_t entries = 0;
  for (int i = 0; i < days; ++i) {
    char iso[16];
    snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
    const auto found = listed.find(iso);
    const Lines expected = zorv_entries(library, date);
    EXPECT_EQ(found == listed.end() ? Lines{} : found->second, expected) << iso;
    entries += expected.size();
    int32_t y = date.year, m = date.month, d = date.day + 1;
    // Steps the date without next_day(), by trying the following day and turning to the next month
    // when it is not valid, so that a wrong step there would show as a disagreement.
    if (!is_valid_date(y, m, d)) d = 1, ++m;
    if (m > 12) m = 1, ++y;
    date = shown_date(y, m, d);
  }
  // Two empty listings would agree as well; more entries than days shows that there was something
  // to compare.
  EXPECT_GT(entries, static_cast<size_t>(days));
}

TEST(Upcoming, AgreesWithZorvOnEveryDayOfALeapYearOfTheSampleLibrary) {
  expect_agreement(ZORV_SAMPLE_LIBRARY, "2024-01-01", 366);
}

// A generated library with what ZORV treats specially: hidden and missing
// years, years B.C., long texts, DOS line ends, month files, and one day
// with more entries than ZORV shows.
TEST(Upcoming, AgreesWithZorvOnAGeneratedLibrary) {
  TempDir library;
  // The fixed seed gives the same library on each run, so a disagreement can be reproduced.
  std::mt19937 engine(19971026);
  const auto random = [&engine] { return static_cast<int>(engine() % 1000000); };
  for (const char* name : {"a.own", "b.own", "c.all", "d.Dec", "e.Jan", "f.Feb", "g.dec"}) {
    std::string lines;
    const bool dos = name[0] == 'c';
    for (int i = 0; i < 400; ++i) {
      // The third character of the name picks the month for the month files; in the own and all
      // files each record draws its own.
      const int month = name[2] == 'D' || name[2] == 'd' ? 12
                        : name[2] == 'J'                 ? 1
                        : name[2] == 'F'                 ? 2
                                                         : 1 + random() % 12;
      const int day = 1 + random() % (month == 2 ? 29 : 28);
      const char kind = "BSbs"[random() % 4];
      const int year = random() % 4000 - 1000;
      char record[64];
      const int shape = random() % 5;
      // About one record in five has blanks for the year and the flag after it; another fifth has
      // a C as the flag, the rest a blank. Years run from -1000 to 2999.
      if (shape == 0) {
        snprintf(record, sizeof record, "%c%02d%02d     ", kind, month, day);
      } else {
        snprintf(record, sizeof record, "%c%02d%02d%4d%c", kind, month, day, year,
                 shape == 1 ? 'C' : ' ');
      }
      std::string text = "Entry " + std::to_string(i) + " of " + name;
      if (random() % 7 == 0) text += " " + std::string(90, 'x') + "\xC3\xA9";
      lines += record + text + (dos ? "\r\n" : "\n");
    }
    if (name[0] == 'a') {
      // These fall on 31 December, within the 75 days from 20 December to 3 March.
      for (int i = 0; i < 210; ++i) lines += "S12311999 Crowded " + std::to_string(i) + "\n";
    }
    library.write(name, lines);
  }
  expect_agreement(library.path(), "2023-12-20", 75);
}

TEST(Upcoming, TextForPeople) {
  TempDir library;
  library.write("family.own",
                "B10261952 Jane Doe\nB1026    CSecret\nS10261881 The gunfight\nB1027     Ann\n"
                "S1027 -44 Long ago\nS10272026 This year\n");
  UpcomingRequest request;
  ASSERT_TRUE(parse_iso_date("2026-10-25", request.from));
  request.days = 3;
  request.library = library.path();
  CapturedOutput out, err;
  EXPECT_EQ(list_upcoming(request, out.file(), err.file()), 0);
  // The 25th has no entries and so leaves neither a heading nor a blank line. 2026 less 1952 is 74
  // and less 1881 is 145; from -44 it is 2070 less 1.
  EXPECT_EQ(out.text(),
            "Monday, 26 October 2026\n"
            "  birthday  Jane Doe (turns 74)\n"
            "  birthday  Secret\n"
            "  event     The gunfight (145 years ago)\n"
            "\n"
            "Tuesday, 27 October 2026\n"
            "  birthday  Ann\n"
            "  event     Long ago (2069 years ago)\n"
            "  event     This year (this year)\n");
  request.days = 1;
  CapturedOutput none;
  EXPECT_EQ(list_upcoming(request, none.file(), err.file()), 0);
  EXPECT_EQ(none.text(), "No birthdays or events in the 1 day from Sunday, 25 October 2026.\n");
}

TEST(Upcoming, IsoDates) {
  ShownDate date;
  for (const char* good : {"2024-02-29", "0001-01-01", "9999-12-31"}) {
    EXPECT_TRUE(parse_iso_date(good, date)) << good;
  }
  // "-024-01-01" has the right length and dashes and fails only on its first character;
  // "0000-01-01" is all digits but lies below the year 1.
  for (const char* bad : {"2023-02-29", "0000-01-01", "2024-13-01", "2024-1-01", "24-01-01",
                          "2024-01-01x", "", "2024/01/01", "-024-01-01"}) {
    EXPECT_FALSE(parse_iso_date(bad, date)) << bad;
  }
}

}  // namespace
}  // namespace zorv
