// Every line's text for the telling days of every accepted year: the ends
// of the year and of February. Run in the sanitizer build, this shows that no
// conversion leaves its tables or overflows for any date ZORV accepts, and
// that no field of a text comes out empty where the program does not mean it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendars/calendar_lines.h"
#include "calendars/discordian.h"
#include "calendars/julian.h"
#include "calendars/moon.h"
#include "calendars/thelemic.h"
#include "date/gregorian.h"
#include "platform/format_text.h"
#include "settings/shown_date.h"

namespace zorv {
namespace {

// The accepted years in slices, so that the test runner can run them side by side.
constexpr int slices = 12;

// A field left empty shows as a space next to a separator or a bracket, two
// spaces, or a separator at the start or end of the text.
bool has_empty_field(const std::string& text) {
  for (const char* sign : {"  ", " ,", ",,", ", ,", "( ", " )", "()", " \n", ",\n"}) {
    if (text.find(sign) != std::string::npos) return true;
  }
  return text.empty() || text[0] == ' ' || text[0] == ',' || text[0] == '\n';
}

// The empty fields the program means: the JDN of ten or more characters,
// and the Thelemic count 0 of 1904, whose numeral is the empty text.
std::string with_intended_gaps_filled(std::string text, const ShownDate& date) {
  char jdn[16];
  if (group_digits(jdn, sizeof jdn, date.jdn) >= 10) {
    const size_t at = text.find("(JDN )");
    if (at != std::string::npos) text.replace(at, 6, "(JDN x)");
  }
  if (date.year == thelemic_first_year) {
    const size_t at = text.find("Anno \n");
    if (at != std::string::npos) text.replace(at, 6, "Anno 0\n");
  }
  return text;
}

class WholeRange : public testing::TestWithParam<int> {};

TEST_P(WholeRange, EveryLineFitsItsBufferAndHasEveryField) {
  const int64_t span = int64_t{max_year} - min_year + 1;
  const int32_t first = static_cast<int32_t>(min_year + span * GetParam() / slices);
  const int32_t last = static_cast<int32_t>(min_year + span * (GetParam() + 1) / slices - 1);
  for (int32_t year = first; year <= last; ++year) {
    if (year == 0) continue;
    const int32_t dates[5][2] = {{1, 1}, {2, 28}, {2, 29}, {3, 1}, {12, 31}};
    for (const auto& month_day : dates) {
      if (!is_valid_date(year, month_day[0], month_day[1])) continue;
      const ShownDate date = shown_date(year, month_day[0], month_day[1]);
      ASSERT_GE(date.weekday, 0) << year;
      ASSERT_LE(date.weekday, 6) << year;
      ASSERT_GE(discordian_season(date.day_of_year, year), 0) << year;
      ASSERT_LE(discordian_season(date.day_of_year, year), 4) << year;
      const int32_t phase = moon_phase(year, date.day_of_year);
      ASSERT_TRUE(phase >= 0 && phase <= 7) << year;
      for (const CalendarLine& line : calendar_lines) {
        if (year < line.first_year || year > line.last_year) continue;
        char text[128];
        const size_t length = line.text(text, sizeof text, date);
        if (length == 0 && line.letter == 'F') continue;  // outside the Republic's days
        ASSERT_GT(length, 0u) << line.label << " " << year << "-" << date.month << "-" << date.day;
        ASSERT_EQ(length, strlen(text)) << year;
        ASSERT_EQ(text[length - 1], '\n') << year;
        ASSERT_FALSE(has_empty_field(with_intended_gaps_filled(text, date)))
            << line.label << " " << year << "-" << date.month << "-" << date.day << ": " << text;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, WholeRange, testing::Range(0, slices));

}  // namespace
}  // namespace zorv
