/*
 * Checks the French Republican conversion at chosen days, then over its whole range by stepping a
 * date of its own, and last the printed line. Outside the range the conversion gives zeros and the
 * line is empty.
 */
#include "calendars/french.h"

#include <gtest/gtest.h>

#include "date/gregorian.h"
#include "testing/calendar_texts.h"

namespace zorv {
namespace {

TEST(French, FromJdn) {
  // For 2376513 the conversion has t = 4 * 1039 - 1 = 4155, so the year is 2 with remainder 1233.
  // That is day 308 counted from 0, hence month 11, day 9.
  const JdnCase cases[] = {
      {2375839, 0, 0, 0},   {2375840, 1, 1, 1},   {2376205, 2, 1, 1}, {2376513, 2, 11, 9},
      {2380951, 14, 13, 4}, {2380952, 14, 13, 5}, {2380953, 0, 0, 0}, {2450748, 0, 0, 0},
  };
  expect_dates(french_from_jdn, cases);
}

// The whole range, day by day: each Republican year has twelve months of 30
// days and five or six complementary days, and follows the one before.
TEST(French, WholeRangeRunsOnDayByDay) {
  int32_t year = 1, month = 1, day = 1;
  for (int32_t jdn = french_first_jdn; jdn <= french_last_jdn; ++jdn) {
    int32_t y, m, d;
    french_from_jdn(jdn, y, m, d);
    ASSERT_EQ(y, year) << jdn;
    ASSERT_EQ(m, month) << jdn;
    ASSERT_EQ(d, day) << jdn;
    int32_t next_y, next_m, next_d;
    french_from_jdn(jdn + 1, next_y, next_m, next_d);
    // Leaves before the step, so the final checks still see the last valid date.
    if (jdn == french_last_jdn) break;
    if (next_m == month) {
      ASSERT_EQ(next_d, day + 1);
      ++day;
    } else if (next_y == year) {
      ASSERT_EQ(day, 30);
      ASSERT_EQ(next_m, month + 1);
      ASSERT_EQ(next_d, 1);
      ++month;
      day = 1;
    } else {
      ASSERT_EQ(month, 13);
      ASSERT_TRUE(day == 5 || day == 6) << jdn;
      ASSERT_EQ(next_y, year + 1);
      ASSERT_EQ(next_m, 1);
      ASSERT_EQ(next_d, 1);
      ++year;
      month = 1;
      day = 1;
    }
  }
  // Fourteen years of 365 days and three extra days make the 5113 days of the range, ending on the
  // fifth complementary day.
  EXPECT_EQ(year, 14);
  EXPECT_EQ(month, 13);
  EXPECT_EQ(day, 5);
}

TEST(French, Texts) {
  EXPECT_EQ(text_of(french_text, shown(1794, 7, 27)), "Thermidor 9th, 2\n");
  EXPECT_EQ(text_of(french_text, shown(1806, 9, 22)), "Extra 5th, 14\n");
  EXPECT_EQ(text_of(french_text, shown(1792, 9, 22)), "Vendemiaire 1st, 1\n");
  EXPECT_EQ(text_of(french_text, shown(1792, 9, 21)), "");
  EXPECT_EQ(text_of(french_text, shown(1806, 9, 23)), "");
}

}  // namespace
}  // namespace zorv
