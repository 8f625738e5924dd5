// zorvbook month against ZORV itself: each day's mark and entries are what
// ZORV shows on that day.
#include "agenda/month.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "date/gregorian.h"
#include "date/names.h"
#include "testing/captured_output.h"
#include "testing/temp_dir.h"
#include "testing/zorv_day.h"

namespace zorv {
namespace {

MonthRequest request_for(const std::string& library, int32_t year, int32_t month, bool monday) {
  MonthRequest request;
  request.year = year;
  request.month = month;
  request.monday_first = monday;
  request.library = library;
  request.today = shown_date(2026, 12, 20);
  return request;
}

// The marks of a month's drawing, by day, and the columns of each day.
struct Grid {
  std::map<int32_t, char> marks;
  std::map<int32_t, size_t> column;
  std::string heads;
  // The entries listed below the grid, by day: their texts.
  std::map<int32_t, std::vector<std::string>> listed;
};

Grid read_grid(const std::string& drawing) {
  Grid grid;
  std::istringstream lines(drawing);
  std::string line;
  std::getline(lines, line);  // the title
  std::getline(lines, grid.heads);
  while (std::getline(lines, line) && !line.empty()) {
    for (size_t at = 0; at + 1 < line.size(); at += 3) {
      const std::string number = line.substr(at, 2);
      if (number == "  ") continue;
      const int32_t day = std::stoi(number);
      grid.marks[day] = at + 2 < line.size() ? line[at + 2] : ' ';
      grid.column[day] = at / 3;
    }
  }
  int32_t day = 0;
  while (std::getline(lines, line)) {
    const size_t comma = line.find(", ");
    if (!line.empty() && line[0] != ' ' && comma != std::string::npos && line[0] != '*') {
      day = std::stoi(line.substr(comma + 2));
    } else if (line.compare(0, 12, "            ") == 0) {  // an entry carried on
      grid.listed[day].back() += " " + line.substr(12);
    } else if (line.compare(0, 2, "  ") == 0) {
      grid.listed[day].push_back(line.substr(12));
    }
  }
  // The texts, without the age or the years that upcoming says after them.
  static const std::regex said(
      " \\((turns [0-9]+|[0-9]+ years? ago|born this year|this year|in [0-9]+ years?)\\)$");
  for (auto& [listed_day, texts] : grid.listed) {
    for (std::string& text : texts) text = std::regex_replace(text, said, "");
  }
  return grid;
}

// The mark of a day that ZORV shows these entries on.
char mark_of(const std::vector<ShownEntry>& shown) {
  const auto has = [&shown](const char* kind) {
    return std::any_of(shown.begin(), shown.end(),
                       [kind](const ShownEntry& entry) { return entry.kind == kind; });
  };
  return has("birthday")   ? birthday_mark
         : has("event")    ? event_mark
         : has("reminder") ? reminder_mark
                           : ' ';
}

void expect_month_agrees(const std::string& library, int32_t year, int32_t month, bool monday) {
  UpcomingResult result;
  const std::string drawing = draw_month(request_for(library, year, month, monday), result);
  ASSERT_EQ(result.listing_error, 0);
  const Grid grid = read_grid(drawing);
  EXPECT_EQ(grid.heads, monday ? "Mo Tu We Th Fr Sa Su" : "Su Mo Tu We Th Fr Sa");
  ASSERT_EQ(grid.marks.size(), static_cast<size_t>(month_length(year, month))) << drawing;
  for (int32_t day = 1; day <= month_length(year, month); ++day) {
    const std::vector<ShownEntry> shown = zorv_entries_on(library, year, month, day);
    EXPECT_EQ(grid.marks.at(day), mark_of(shown)) << year << "-" << month << "-" << day;
    const int32_t weekday_of = weekday(year, month, day);
    EXPECT_EQ(grid.column.at(day), static_cast<size_t>(monday ? (weekday_of + 6) % 7 : weekday_of))
        << year << "-" << month << "-" << day;
    std::vector<std::string> texts;
    for (const ShownEntry& entry : shown) texts.push_back(entry.text);
    const auto listed = grid.listed.find(day);
    EXPECT_EQ(listed == grid.listed.end() ? std::vector<std::string>{} : listed->second, texts)
        << year << "-" << month << "-" << day;
  }
  std::istringstream lines(drawing);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(drawing.find('\x1b'), std::string::npos) << "escapes without a terminal";
}

TEST(Month, AgreesWithZorvOnEveryDay) {
  TempDir library;
  library.write("a.own",
                "B02291988 Leap Larry\nS02291960 A leap-day event\nB02281970 On the 28th\n"
                "S10261881 The gunfight\nB10261952 Jane Doe\nS1005     Only an event\n");
  library.write("b.Oct",
                "B10311950 Hallowe'en child\nB11011950 Never, in an October file\n"
                "R**FRI-1  Last Friday, in October only\n");
  library.write("c.own", "R**MON    Gym\nRE+49     Pentecost\nR02SUN+5  A fifth Sunday\n");
  for (const bool monday : {false, true}) {
    expect_month_agrees(library.path(), 2024, 2, monday);  // a leap February
    expect_month_agrees(library.path(), 2027, 2, monday);  // a common one
    expect_month_agrees(library.path(), 2026, 10, monday);
    expect_month_agrees(ZORV_SAMPLE_LIBRARY, 2027, 2, monday);
  }
}

// Entries wider than the drawing are carried on below their text, by the
// columns a terminal shows: a word of 81 bytes is broken where the line is
// full, and wide characters (CJK) count two columns each, so that 81 bytes
// of them (54 columns) stay whole on the line; nothing is lost.
TEST(Month, WideTextsKeepWithinEightyColumns) {
  TempDir library;
  const std::string word(81, 'w');
  const std::string cjk =
      "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE7\xA5\x96\xE6\xAF\x8D\xE3\x81\xAE"
      "\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5";  // 9 characters, 18 columns
  const std::string wide = cjk + cjk + cjk;    // 81 bytes, 54 columns
  library.write("a.own", "S1001     " + word + "\nS10021952 " + wide + "\n");
  UpcomingResult result;
  const std::string drawing = draw_month(request_for(library.path(), 2026, 10, false), result);
  std::istringstream lines(drawing);
  std::string all;
  bool wide_whole = false;
  for (std::string line; std::getline(lines, line);) {
    size_t columns = 0;
    for (size_t at = 0; at < line.size();) {
      utf8proc_int32_t c;
      const utf8proc_ssize_t n =
          utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(line.data() + at),
                           static_cast<utf8proc_ssize_t>(line.size() - at), &c);
      ASSERT_GT(n, 0) << line;
      columns += static_cast<size_t>(utf8proc_charwidth(c));
      at += static_cast<size_t>(n);
    }
    EXPECT_LE(columns, 80u) << line;
    wide_whole = wide_whole || line.find("  event     " + wide) == 0;
    for (const char c : line) {
      if (c != ' ') all += c;
    }
  }
  EXPECT_NE(all.find(word), std::string::npos) << drawing;
  EXPECT_TRUE(wide_whole) << drawing;
  EXPECT_NE(all.find(wide + "(74yearsago)"), std::string::npos) << drawing;
}

// A terminal sees today in reverse video and the marks in colour, and
// nothing else is drawn otherwise.
TEST(Month, TodayAndMarksInColour) {
  TempDir library;
  library.write("a.own", "B12201952 Today's child\nS12251900 Christmas\n");
  MonthRequest request = request_for(library.path(), 2026, 12, false);
  UpcomingResult result;
  const std::string plain = draw_month(request, result);
  request.escapes = true;
  // Without colour (NO_COLOR), today is still marked, in reverse video.
  const std::string uncoloured = draw_month(request, result);
  EXPECT_NE(uncoloured.find("\x1b[7m20\x1b[0m*"), std::string::npos) << uncoloured;
  EXPECT_EQ(uncoloured.find("\x1b[1;35m"), std::string::npos) << uncoloured;
  EXPECT_EQ(uncoloured.find("\x1b[36m"), std::string::npos) << uncoloured;
  request.colour = true;
  const std::string coloured = draw_month(request, result);
  EXPECT_NE(coloured.find("\x1b[7m20\x1b[0m\x1b[1;35m*\x1b[0m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("25\x1b[36m+\x1b[0m"), std::string::npos) << coloured;
  std::string stripped = coloured;
  for (size_t at = stripped.find('\x1b'); at != std::string::npos; at = stripped.find('\x1b')) {
    stripped.erase(at, stripped.find('m', at) - at + 1);
  }
  EXPECT_EQ(stripped, plain);
  request.today = shown_date(2026, 11, 20);  // not in the month: no day is today
  EXPECT_EQ(draw_month(request, result).find("\x1b[7m"), std::string::npos);
}

// The twelve months three across, within 80 columns, marks only.
TEST(Month, AYearThreeAcross) {
  TempDir library;
  library.write("a.own",
                "B02291988 Leap Larry\nS07041776 Independence\nS1026     Gunfight\n"
                "R**15     The fifteenth\n");
  for (const bool monday : {false, true}) {
    MonthRequest request = request_for(library.path(), 2027, 0, monday);
    UpcomingResult result;
    const std::string year = draw_month(request, result);
    std::vector<std::string> lines;
    std::istringstream in(year);
    for (std::string line; std::getline(in, line);) {
      EXPECT_LE(line.size(), 80u) << line;
      lines.push_back(line);
    }
    EXPECT_EQ(year.find("Leap Larry"), std::string::npos) << "a year shows marks only";
    // Four rows of three grids, 23 columns apart, after the year's title:
    // each grid read as a month's, every cell checked against the weekday
    // and against what ZORV shows on that day.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0].find("2027"), 31u);
    size_t at = 2;
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      size_t end = at;
      while (end < lines.size() && !lines[end].empty()) ++end;
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t month = quarter * 3 + k + 1;
        std::string grid_text;
        for (size_t row = at; row < end; ++row) {
          const std::string cells =
              lines[row].size() > static_cast<size_t>(23 * k) ? lines[row].substr(23 * k, 21) : "";
          grid_text += cells.substr(0, cells.find_last_not_of(' ') + 1) + "\n";
        }
        const Grid grid = read_grid(grid_text + "\n");
        EXPECT_NE(grid_text.find(english_month(month)), std::string::npos) << grid_text;
        EXPECT_EQ(grid.heads, monday ? "Mo Tu We Th Fr Sa Su" : "Su Mo Tu We Th Fr Sa");
        ASSERT_EQ(grid.marks.size(), static_cast<size_t>(month_length(2027, month))) << grid_text;
        for (int32_t day = 1; day <= month_length(2027, month); ++day) {
          EXPECT_EQ(grid.marks.at(day), mark_of(zorv_entries_on(library.path(), 2027, month, day)))
              << month << "-" << day;
          const int32_t weekday_of = weekday(2027, month, day);
          EXPECT_EQ(grid.column.at(day),
                    static_cast<size_t>(monday ? (weekday_of + 6) % 7 : weekday_of))
              << month << "-" << day;
        }
      }
      at = end + 1;
    }
  }
}

}  // namespace
}  // namespace zorv
