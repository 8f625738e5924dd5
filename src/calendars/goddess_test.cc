/*
 * Checks the Goddess calendar from its parts upwards: year and month lengths, single conversions
 * with their text, then an unbroken run of days. The run uses the month lengths as its yardstick,
 * so it relies on the first test holding.
 */
#include "calendars/goddess.h"

#include <gtest/gtest.h>

#include "testing/calendar_texts.h"

namespace zorv {
namespace {

TEST(Goddess, YearAndMonthLengths) {
  EXPECT_EQ(goddess_year_length(0), 739);
  EXPECT_EQ(goddess_year_length(1), 738);
  EXPECT_EQ(goddess_year_length(51), 739);
  EXPECT_EQ(goddess_year_length(102), 739);
  EXPECT_EQ(goddess_year_length(2996), 739);
  EXPECT_EQ(goddess_year_length(2997), 738);
  int32_t cycle = 0;
  // Ties the rule for single years to the cycle length the conversion divides by; if the two
  // disagreed, dates would drift at each cycle border.
  for (int32_t y = 0; y < 204; ++y) cycle += goddess_year_length(y);
  EXPECT_EQ(cycle, 150606);
  int32_t lengths[26];
  for (int32_t y : {1, 4}) {
    goddess_month_lengths(y, lengths);
    int32_t total = 0;
    for (int32_t m = 1; m <= 25; ++m) total += lengths[m];
    EXPECT_EQ(total, goddess_year_length(y));
    EXPECT_EQ(lengths[1], 30);
    EXPECT_EQ(lengths[2], 29);
    // Month 24 is even and would have 29 days; in a leap year such as 4 it has 30, which lifts the
    // total from 738 to 739.
    EXPECT_EQ(lengths[24], y == 4 ? 30 : 29);
  }
}

TEST(Goddess, FromDay) {
  struct Case {
    int32_t day_number, year, month, day;
    const char* text;
  };
  // 388424 is the epoch plus 150605, the last day of the first cycle, and the next row opens year
  // 204. Below the epoch, years count down from -1 but months and days still run forwards.
  const Case cases[] = {
      {237819, 0, 1, 1, "Artemis 1st, 0\n"},
      {237818, -1, 25, 30, "Yemaya 30th, -1\n"},
      {238557, 0, 25, 30, "Yemaya 30th, 0\n"},
      {238558, 1, 1, 1, "Artemis 1st, 1\n"},
      {388424, 203, 25, 30, "Yemaya 30th, 203\n"},
      {388425, 204, 1, 1, "Artemis 1st, 204\n"},
      {2450143, 2996, 17, 12, "Quan Yin 12th, 2996\n"},
      {2450368, 2996, 24, 30, "Xochiquetzal 30th, 2996\n"},
      {2450399, 2997, 1, 1, "Artemis 1st, 2997\n"},
      {2450748, 2997, 12, 25, "Luna 25th, 2997\n"},
      // One whole cycle before the epoch, and the day before it.
      {237819 - 150606, -204, 1, 1, "Artemis 1st, -204\n"},
      {237819 - 150607, -205, 25, 30, "Yemaya 30th, -205\n"},
  };
  for (const Case& c : cases) {
    // A record left over from another date: the conversion sets every field.
    GoddessDate date{-1, -1, -1, c.day_number, 0};
    goddess_from_day(date);
    EXPECT_EQ(date.year, c.year) << c.day_number;
    EXPECT_EQ(date.month, c.month) << c.day_number;
    EXPECT_EQ(date.day, c.day) << c.day_number;
    // Only the JDN is filled in, since the text is built from that alone.
    ShownDate shown_date;
    shown_date.jdn = c.day_number;
    EXPECT_EQ(text_of(goddess_text, shown_date), c.text);
  }
}

// Consecutive day numbers advance by one day, across months, years and
// cycles, on both sides of the epoch.
TEST(Goddess, DaysRunOnAcrossCycles) {
  GoddessDate previous;
  previous.day_number = 237819 - 2 * 150606 - 3;
  goddess_from_day(previous);
  for (int32_t n = previous.day_number + 1; n <= 237819 + 2 * 150606 + 3; ++n) {
    GoddessDate date;
    date.day_number = n;
    goddess_from_day(date);
    int32_t lengths[26];
    goddess_month_lengths(previous.year, lengths);
    // A day other than 1 must continue the same month. Day 1 must follow the full length of the
    // previous month, and month 1 must follow month 25.
    if (date.day != 1) {
      ASSERT_EQ(date.day, previous.day + 1) << n;
      ASSERT_EQ(date.month, previous.month) << n;
    } else {
      ASSERT_EQ(previous.day, lengths[previous.month]) << n;
      if (date.month != 1) {
        ASSERT_EQ(date.month, previous.month + 1) << n;
        ASSERT_EQ(date.year, previous.year) << n;
      } else {
        ASSERT_EQ(previous.month, 25) << n;
        ASSERT_EQ(date.year, previous.year + 1) << n;
      }
    }
    // Every day is compared with its neighbour, so a single slip shows at the day where it occurs.
    previous = date;
  }
}

}  // namespace
}  // namespace zorv
