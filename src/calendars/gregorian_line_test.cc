/*
 * Checks the Gregorian report line as a whole string, from the weekday to the day and week
 * numbers, for dates on both sides of year 1.
 */
#include "calendars/gregorian_line.h"

#include <gtest/gtest.h>

#include "testing/calendar_texts.h"

namespace zorv {
namespace {

TEST(GregorianLine, Texts) {
  struct Case {
    int32_t year, month, day;
    const char* text;
  };
  // Day 75 for 15 March is 31 + 29 + 15, so year -44 counts as leap.
  const Case cases[] = {
      {1997, 10, 26, "Sunday, October 26th, A.D. 1997 (day #299, week #44)\n"},
      {1794, 7, 27, "Sunday, July 27th, A.D. 1794 (day #208, week #31)\n"},
      {1996, 2, 29, "Thursday, Febuary 29th, A.D. 1996 (day #60, week #9)\n"},
      {-44, 3, 15, "Monday, March 15th, 44 B.C. (day #75, week #11)\n"},
      {-1, 1, 1, "Tuesday, January 1st, 1 B.C. (day #1, week #1)\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_of(gregorian_text, shown(c.year, c.month, c.day)), c.text);
}

}  // namespace
}  // namespace zorv
