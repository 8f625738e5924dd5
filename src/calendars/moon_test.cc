/*
 * Checks the moon phase index on single dates, the text of two phases, and the cycle over forty
 * consecutive days.
 */
#include "calendars/moon.h"

#include <gtest/gtest.h>

#include "testing/calendar_texts.h"

namespace zorv {
namespace {

TEST(Moon, Phases) {
  struct Case {
    int32_t year, month, day, phase;
  };
  // On 26 October 1997, day 299, the epact is 21, so x is 320 and 1931 % 177 = 161, which gives
  // phase 161 / 22 = 7.
  const Case cases[] = {
      {1997, 10, 26, 7}, {1997, 10, 31, 0}, {1997, 11, 7, 2}, {1997, 11, 14, 4},
      {2000, 1, 1, 7},   {2000, 1, 6, 0},   {1996, 2, 29, 3}, {1794, 7, 27, 0},
  };
  for (const Case& c : cases) {
    const ShownDate date = shown(c.year, c.month, c.day);
    EXPECT_EQ(moon_phase(date.year, date.day_of_year), c.phase) << c.year << "-" << c.month;
  }
  EXPECT_EQ(text_of(moon_text, shown(1997, 10, 26)), "waning crescent\n");
  EXPECT_EQ(text_of(moon_text, shown(1997, 11, 14)), "full\n");
}

TEST(Moon, RunsThroughThePhasesInOrder) {
  // Days 290 to 329 of 1997: each phase in turn, held three or four days.
  const int32_t expected[] = {4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
  size_t index = 0;
  int32_t held = 0;
  for (int32_t n = 290; n <= 329; ++n) {
    const int32_t phase = moon_phase(1997, n);
    if (phase != expected[index]) {
      // The first phase may have begun before day 290.
      if (index > 0) {
        // A day adds 6 to the remainder and a phase spans 22, so a complete phase lasts three or
        // four days.
        ASSERT_TRUE(held == 3 || held == 4) << "day " << n << " after " << held << " days";
      }
      ++index;
      // Has to precede the read of expected[index] below.
      ASSERT_LT(index, std::size(expected));
      ASSERT_EQ(phase, expected[index]) << "day " << n;
      held = 0;
    }
    ++held;
  }
  EXPECT_EQ(index, std::size(expected) - 1);
}

}  // namespace
}  // namespace zorv
