/*
 * Checks the day counting in three ways: tables of known dates, a day-by-day comparison with the
 * standard library's civil calendar, and range rules swept over the accepted years. Years B.C. get
 * written-out expectations, because the program's unsigned leap rule departs from the one in
 * chrono there: -100 is a leap year here. The loops attach the year or date to their assertions,
 * so a failure names its input. No state is shared, and the tests can run in any order.
 */
#include "date/gregorian.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zorv {
namespace {

struct DateCase {
  int32_t year, month, day;
};

TEST(Gregorian, LeapYears) {
  struct Case {
    int32_t year;
    int32_t leap;
  };
  // A negative year is judged by its 32-bit pattern, so the leap years B.C. are not the mirror of
  // the later ones. -396 enters as 4294966900, a multiple of 100 but not of 400, and is common;
  // -400 enters as 4294966896, which divides by 4 but not by 100, and is leap.
  const Case cases[] = {
      {1900, 0},
      {1996, 1},
      {1997, 0},
      {2000, 1},
      {2100, 0},
      {2400, 1},
      // Years B.C. under the unsigned rule.
      {-1, 0},
      {-2, 0},
      {-3, 0},
      {-4, 1},
      {-100, 1},
      {-396, 0},
      {-400, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(is_leap_year(c.year), c.leap) << c.year;
}

TEST(Gregorian, ValidDates) {
  struct Case {
    DateCase date;
    int32_t valid;
  };
  // February 29 is tried on both sides of the leap rule, and the accepted years are tried at both
  // ends together with the neighbour just outside.
  const Case cases[] = {
      {{1900, 2, 29}, 0},
      {{2000, 2, 29}, 1},
      {{1996, 2, 29}, 1},
      {{2026, 2, 29}, 0},
      {{0, 1, 1}, 0},
      {{1997, 0, 1}, 0},
      {{1997, 13, 1}, 0},
      {{1997, 1, 0}, 0},
      {{1997, 4, 31}, 0},
      {{1997, 4, 30}, 1},
      {{1997, 12, 31}, 1},
      {{1997, 1, 32}, 0},
      {{1997, -1, 5}, 0},
      {{1997, 5, -1}, 0},
      {{-4, 2, 29}, 1},
      {{-1, 2, 29}, 0},
      {{-44, 3, 15}, 1},
      {{-999999, 1, 1}, 1},
      {{-1000000, 1, 1}, 0},
      // Beyond this year the JDN no longer fits in 32 bits.
      {{1465072, 12, 31}, 1},
      {{1465073, 1, 1}, 0},
      {{9999999, 12, 31}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_date(c.date.year, c.date.month, c.date.day), c.valid)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

TEST(Gregorian, FixedPoints) {
  struct Case {
    DateCase date;
    int32_t day_number, day_of_year, weekday, week, jdn;
  };
  const Case cases[] = {
      {{1997, 10, 26}, 729323, 299, 0, 44, 2450748},
      {{2000, 1, 1}, 730120, 1, 6, 0, 2451545},
      {{1, 1, 1}, 1, 1, 1, 1, 1721426},
      {{-1, 1, 1}, 0 /* not compared */, 1, 2, 1, 1721060},
  };
  for (const Case& c : cases) {
    const DateCase& d = c.date;
    SCOPED_TRACE(d.year);
    // Before year 1 the day number is a wrapped count, so the 0 in the last row is skipped while
    // its other four values are still compared.
    if (d.year > 0) {
      EXPECT_EQ(day_number(d.year, d.month, d.day), c.day_number);
    }
    EXPECT_EQ(day_of_year(d.year, d.month, d.day), c.day_of_year);
    EXPECT_EQ(weekday(d.year, d.month, d.day), c.weekday);
    EXPECT_EQ(week_number(d.year, d.month, d.day), c.week);
    EXPECT_EQ(julian_day_number(d.year, d.month, d.day), c.jdn);
  }
  // In this calendar day 0 falls on 24 November of the year before: 7 days lead to 1 December and
  // 31 more to 1 January, hence 38.
  EXPECT_EQ(julian_day_number(-4713, 1, 1), 38);
}

TEST(Gregorian, YearBeforeChrist) {
  // 31 December of year -1 is day 365, a Tuesday, in week 53.
  EXPECT_EQ(day_of_year(-1, 12, 31), 365);
  EXPECT_EQ(weekday(-1, 12, 31), 2);
  EXPECT_EQ(week_number(-1, 12, 31), 53);
  // Year -44 is leap under the unsigned rule, so the Ides of March are day 31 + 29 + 15 = 75, not
  // 74.
  EXPECT_EQ(day_of_year(-44, 3, 15), 75);
  EXPECT_EQ(weekday(-44, 3, 15), 1);
  EXPECT_EQ(week_number(-44, 3, 15), 11);
}

TEST(Gregorian, WeekNumbers) {
  struct Case {
    int32_t year, first, seventh, last;
  };
  // 1998 opens on a Thursday, so its first days are week 0 and Sunday the 4th starts week 1; 1997
  // opens on a Wednesday, already week 1, and Sunday the 5th starts week 2.
  const Case cases[] = {{1997, 1, 2, 53}, {1998, 0, 1, 52}, {2000, 0, 1, 53}, {2004, 0, 1, 52}};
  for (const Case& c : cases) {
    EXPECT_EQ(week_number(c.year, 1, 1), c.first) << c.year;
    EXPECT_EQ(week_number(c.year, 1, 7), c.seventh) << c.year;
    EXPECT_EQ(week_number(c.year, 12, 31), c.last) << c.year;
  }
}

// Every day from 1 January of year 1 to the end of year 20000 against the
// standard library's civil calendar.
TEST(Gregorian, AgreesWithChronoCivilCalendar) {
  using namespace std::chrono;
  const sys_days start = year_month_day{year{1}, January, day{1}};
  const sys_days end = year_month_day{year{20000}, December, day{31}};
  int32_t expected_day_number = 1;
  int failures = 0;
  // The loop covers over seven million days, so it gives up after ten failures instead of printing
  // one for each day.
  for (sys_days d = start; d <= end && failures < 10; d += days{1}, ++expected_day_number) {
    const year_month_day ymd{d};
    const int32_t y = static_cast<int>(ymd.year());
    const int32_t m = static_cast<int32_t>(static_cast<unsigned>(ymd.month()));
    const int32_t dd = static_cast<int32_t>(static_cast<unsigned>(ymd.day()));
    // sys_days counts from 1 January 1970, whose Julian Day Number is 2440588.
    const int32_t jdn = static_cast<int32_t>(d.time_since_epoch().count()) + 2440588;
    // The qualification is needed: a plain weekday would find zorv's function before the names the
    // using-directive brings in.
    const int32_t wd = static_cast<int32_t>(std::chrono::weekday(d).c_encoding());
    const CivilDate back = date_of_day_number(expected_day_number);
    const bool ok = is_valid_date(y, m, dd) == 1 && day_number(y, m, dd) == expected_day_number &&
                    zorv::weekday(y, m, dd) == wd && julian_day_number(y, m, dd) == jdn &&
                    is_leap_year(y) == (ymd.year().is_leap() ? 1 : 0) && back.year == y &&
                    back.month == m && back.day == dd;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << y << "-" << m << "-" << dd;
    }
  }
  EXPECT_EQ(failures, 0);
}

// The inverse holds to the last day the program accepts.
TEST(Gregorian, DayNumbersBackToDatesAtTheEnds) {
  for (const CivilDate date : {CivilDate{1, 1, 1}, CivilDate{max_year, 12, 31},
                               CivilDate{max_year, 2, 29}, CivilDate{9999, 12, 31}}) {
    ASSERT_TRUE(is_valid_date(date.year, date.month, date.day));
    const CivilDate back = date_of_day_number(day_number(date.year, date.month, date.day));
    EXPECT_EQ(back.year, date.year);
    EXPECT_EQ(back.month, date.month);
    EXPECT_EQ(back.day, date.day);
  }
}

// Over the whole accepted range the derived values stay in their ranges and
// consecutive days count on by one, B.C. years included.
TEST(Gregorian, WholeRangeStaysInRange) {
  // Years near the change of era are tried one by one; further out a stride of 997 keeps the sweep
  // short, so max_year itself need not be visited.
  for (int32_t y = min_year; y <= max_year; y += (y > -3000 && y < 3000) ? 1 : 997) {
    if (y == 0) continue;
    SCOPED_TRACE(y);
    const int32_t length = is_leap_year(y) ? 366 : 365;
    ASSERT_EQ(day_of_year(y, 12, 31), length);
    for (int32_t m = 1; m <= 12; ++m) {
      const int32_t w = weekday(y, m, 1);
      ASSERT_GE(w, 0);
      ASSERT_LE(w, 6);
      // Days 1 and 2 exist in any month, so the difference never crosses a month's end.
      ASSERT_EQ(julian_day_number(y, m, 2) - julian_day_number(y, m, 1), 1);
    }
    const int32_t week = week_number(y, 12, 31);
    ASSERT_GE(week, 52);
    ASSERT_LE(week, 53);
  }
}

}  // namespace
}  // namespace zorv
