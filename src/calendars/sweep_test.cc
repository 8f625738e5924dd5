// Every line's text for the telling days of every accepted year: the ends
// of the year and of February. Run in the sanitizer build, this shows that no
// conversion leaves its tables or overflows for any date ZORV accepts.
#include <gtest/gtest.h>

#include <cstring>

#include "calendars/discordian.h"
#include "calendars/french.h"
#include "calendars/goddess.h"
#include "calendars/gregorian_line.h"
#include "calendars/julian.h"
#include "calendars/moon.h"
#include "calendars/thelemic.h"
#include "date/gregorian.h"

namespace {

using TextBuilder = size_t (*)(char*, size_t, const ShownDate&);

const TextBuilder builders[] = {discordian_text, goddess_text, gregorian_text, illuminati_text,
                                julian_text,     moon_text,    thelemic_text};

// The accepted years in slices, so that the test runner can run them side by side.
constexpr int slices = 12;

class WholeRange : public testing::TestWithParam<int> {};

TEST_P(WholeRange, EveryLineFitsItsBuffer) {
  const int64_t span = int64_t{max_year} - min_year + 1;
  const int32_t first = static_cast<int32_t>(min_year + span * GetParam() / slices);
  const int32_t last = static_cast<int32_t>(min_year + span * (GetParam() + 1) / slices - 1);
  for (int32_t year = first; year <= last; ++year) {
    if (year == 0) continue;
    const int32_t dates[5][2] = {{1, 1}, {2, 28}, {2, 29}, {3, 1}, {12, 31}};
    for (const auto& month_day : dates) {
      if (!is_valid_date(year, month_day[0], month_day[1])) continue;
      ShownDate date;
      date.year = year;
      date.month = month_day[0];
      date.day = month_day[1];
      complete_shown_date(date);
      ASSERT_GE(date.weekday, 0) << year;
      ASSERT_LE(date.weekday, 6) << year;
      ASSERT_GE(discordian_season(date.day_of_year, year), 0) << year;
      ASSERT_LE(discordian_season(date.day_of_year, year), 4) << year;
      const int32_t phase = moon_phase(year, date.day_of_year);
      ASSERT_TRUE(phase >= 0 && phase <= 7) << year;
      for (TextBuilder builder : builders) {
        char text[128];
        const size_t length = builder(text, sizeof text, date);
        ASSERT_GT(length, 0u) << year << "-" << date.month << "-" << date.day;
        ASSERT_EQ(length, strlen(text)) << year;
        ASSERT_EQ(text[length - 1], '\n') << year;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, WholeRange, testing::Range(0, slices));

}  // namespace
