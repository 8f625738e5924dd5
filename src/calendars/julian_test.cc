#include "calendars/julian.h"

#include <gtest/gtest.h>

#include "date/gregorian.h"
#include "testing/calendar_texts.h"

namespace zorv {
namespace {

TEST(Julian, FromJdn) {
  const JdnCase cases[] = {
      {1, -4713, 1, 2},       {1721060, -1, 1, 3},     {1721426, 1, 1, 3},
      {2299161, 1582, 10, 5}, {2450748, 1997, 10, 13}, {2451545, 1999, 12, 19},
      {0, 0, 0, 0},           {-5, 0, 0, 0},           {-2147483647 - 1, 0, 0, 0},
  };
  expect_dates(julian_from_jdn, cases);
}

// A Julian-calendar day count of its own, from the leap rule alone: every
// fourth year is leap, year -1 (1 B.C.) among them, and JDN 0 is 1 January
// 4713 B.C. (year -4713).
TEST(Julian, AgreesWithDayCountFromLeapRule) {
  static const int32_t lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32_t year = -4713, month = 1, day = 1;
  int failures = 0;
  for (int32_t jdn = 0; jdn <= 4000000 && failures < 10; ++jdn) {
    if (jdn > 0) {
      int32_t y, m, d;
      julian_from_jdn(jdn, y, m, d);
      if (y != year || m != month || d != day) {
        ++failures;
        ADD_FAILURE() << "JDN " << jdn << ": " << y << "-" << m << "-" << d << ", expected " << year
                      << "-" << month << "-" << day;
      }
    }
    // The next day. A year y B.C. is leap when y + 1 is a multiple of 4.
    const int32_t astronomical = year < 0 ? year + 1 : year;
    const bool leap = astronomical % 4 == 0;
    const int32_t length = month == 2 && leap ? 29 : lengths[month];
    if (++day > length) {
      day = 1;
      if (++month > 12) {
        month = 1;
        year = year == -1 ? 1 : year + 1;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Julian, Texts) {
  EXPECT_EQ(text_of(julian_text, shown(1997, 10, 26)), "October 13th, 1997 (JDN 2,450,748)\n");
  // No Julian date before JDN 1: the line says so instead of a month name.
  EXPECT_EQ(text_of(julian_text, shown(-4714, 1, 1)), "(no month) 0th, 0 (JDN -327)\n");
}

}  // namespace
}  // namespace zorv
