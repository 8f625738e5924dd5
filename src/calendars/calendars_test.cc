// Each calendar line against dates whose results are known.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendars/calendar_lines.h"
#include "calendars/discordian.h"
#include "calendars/french.h"
#include "calendars/goddess.h"
#include "calendars/gregorian_line.h"
#include "calendars/julian.h"
#include "calendars/moon.h"
#include "calendars/thelemic.h"
#include "date/gregorian.h"

namespace zorv {
namespace {

ShownDate shown(int32_t year, int32_t month, int32_t day) { return shown_date(year, month, day); }

// Runs one line builder into a local buffer and hands back the text. The length check ties the
// returned count to the terminator, so a builder that returns 0 must also leave an empty string.
// An empty result therefore stands for "no line", as for French dates out of range.
std::string text_of(TextBuilder builder, const ShownDate& date) {
  char buffer[128];
  const size_t length = builder(buffer, sizeof buffer, date);
  EXPECT_EQ(length, strlen(buffer));
  return buffer;
}

TEST(GregorianLine, Texts) {
  struct Case {
    int32_t year, month, day;
    const char* text;
  };
  // Years B.C. are given as negative numbers with no year 0, so -44 prints as 44 B.C. The day
  // number 75 for 15 March of -44 shows that year counted as leap: 31 + 29 + 15.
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

TEST(Discordian, Texts) {
  struct Case {
    int32_t year, month, day;
    const char* discordian;
    const char* illuminati;
  };
  // The rows sit on both sides of 29 February and of the season ends. 1 March 1996 is day 61: the
  // season count drops the holiday and gives Chaos 60th, but the weekday uses 61 % 5 = 1,
  // Sweetmorn. 1 March 1997 is day 60, also Chaos 60th, but 60 % 5 = 0 maps to 5, Setting Orange.
  const Case cases[] = {
      {1997, 1, 1, "Sweetmorn, Chaos 1st, y.C. 3163\n", "Verwirrung 1st, A.L. 5997\n"},
      {1996, 2, 29, "St. Tib's Day, y.C. 3162\n", "Heiligefliegendekindersheissetag, A.L. 5996\n"},
      {1996, 3, 1, "Sweetmorn, Chaos 60th, y.C. 3162\n", "Verwirrung 60th, A.L. 5996\n"},
      {1997, 3, 1, "Setting Orange, Chaos 60th, y.C. 3163\n", "Verwirrung 60th, A.L. 5997\n"},
      {1996, 3, 13, "Pungenday, Chaos 72nd, y.C. 3162\n", "Verwirrung 72nd, A.L. 5996\n"},
      {1996, 3, 14, "Prickle-Prickle, Chaos 73rd, y.C. 3162\n", "Verwirrung 73rd, A.L. 5996\n"},
      {1996, 3, 15, "Setting Orange, Discord 1st, y.C. 3162\n", "Zweitracht 1st, A.L. 5996\n"},
      {1997, 3, 15, "Prickle-Prickle, Discord 1st, y.C. 3163\n", "Zweitracht 1st, A.L. 5997\n"},
      {1997, 10, 26, "Prickle-Prickle, The Aftermath 7th, y.C. 3163\n",
       "Realpolitik 7th, A.L. 5997\n"},
      {1996, 12, 30, "Setting Orange, The Aftermath 72nd, y.C. 3162\n",
       "Realpolitik 72nd, A.L. 5996\n"},
      {1996, 12, 31, "Sweetmorn, The Aftermath 73rd, y.C. 3162\n", "Realpolitik 73rd, A.L. 5996\n"},
      {1997, 12, 31, "Setting Orange, The Aftermath 73rd, y.C. 3163\n",
       "Realpolitik 73rd, A.L. 5997\n"},
      {-44, 3, 15, "Setting Orange, Discord 1st, y.C. 1122\n", "Zweitracht 1st, A.L. 3956\n"},
      {1998, 8, 10, "Boomtime, Bureaucracy 3rd, y.C. 3164\n",
       "Beamtennherrschaft 3rd, A.L. 5998\n"},
      {1998, 5, 27, "Boomtime, Confusion 1st, y.C. 3164\n", "Unordnung 1st, A.L. 5998\n"},
  };
  for (const Case& c : cases) {
    const ShownDate date = shown(c.year, c.month, c.day);
    EXPECT_EQ(text_of(discordian_text, date), c.discordian);
    EXPECT_EQ(text_of(illuminati_text, date), c.illuminati);
  }
}

// A conversion from the JDN to a date, against a table of cases.
struct JdnCase {
  // The expected year, month and day are all zero where the converter must refuse the day number.
  int32_t jdn, year, month, day;
};

// N is deduced from the array, so a table can grow without a count to keep in step. The function
// pointer lets the Julian and French converters share this check.
template <size_t N>
void expect_dates(void (*convert)(int32_t, int32_t&, int32_t&, int32_t&),
                  const JdnCase (&cases)[N]) {
  for (const JdnCase& c : cases) {
    // -9 occurs in none of the expected results, so a converter that leaves an output unwritten
    // fails even in the rows that expect zeros.
    int32_t year = -9, month = -9, day = -9;
    convert(c.jdn, year, month, day);
    EXPECT_EQ(year, c.year) << c.jdn;
    EXPECT_EQ(month, c.month) << c.jdn;
    EXPECT_EQ(day, c.day) << c.jdn;
  }
}

TEST(Julian, FromJdn) {
  // 3 January of year -1 and of year 1 lie 366 days apart (1721060 and 1721426), because year -1
  // is leap and no year 0 comes between. JDN 0 and below give zeros. The lowest int32_t is written
  // as a subtraction because 2147483648 does not fit an int before the minus is applied.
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
  // Indexed by month from 1; entry 0 is a filler. February's 29th day is added in the loop.
  static const int32_t lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32_t year = -4713, month = 1, day = 1;
  int failures = 0;
  // Stops after ten mismatches, since one wrong step in the conversion could otherwise report
  // millions of days.
  for (int32_t jdn = 0; jdn <= 4000000 && failures < 10; ++jdn) {
    // JDN 0 is not compared, because the conversion gives zeros there, but the counter must still
    // step over it to reach 2 January for JDN 1.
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
    // The remainder of a negative multiple of 4 is 0 in C++, so the test holds before year 1 too:
    // -4713 becomes -4712, which is leap.
    const bool leap = astronomical % 4 == 0;
    const int32_t length = month == 2 && leap ? 29 : lengths[month];
    if (++day > length) {
      day = 1;
      if (++month > 12) {
        month = 1;
        // Steps from -1 straight to 1, as there is no year 0.
        year = year == -1 ? 1 : year + 1;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Julian, GroupDigits) {
  struct Case {
    int32_t n;
    const char* text;
  };
  // The size passed below is 10, terminator included. "9,999,999" takes 9 characters and fits,
  // while "10,000,000" and "-1,000,000" take 10 and do not. A number that does not fit must give
  // an empty string and length 0, never a shortened number.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1000000, "1,000,000"},
      {9999999, "9,999,999"},
      {10000000, ""},
      {-104000, "-104,000"},
      {-999999, "-999,999"},
      {-1000000, ""},
      {2147483647, ""},
      {-2147483647 - 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[12];
    // The filler makes a stray write visible: buffer[10] is the first byte past the size that
    // group_digits is told, though still inside the array.
    memset(buffer, '#', sizeof buffer);
    const size_t length = group_digits(buffer, 10, c.n);
    EXPECT_STREQ(buffer, c.text) << c.n;
    EXPECT_EQ(length, strlen(c.text)) << c.n;
    EXPECT_EQ(buffer[10], '#') << "written beyond the buffer for " << c.n;
  }
  // The lowest int32_t has no positive counterpart in 32 bits, so it checks that the sign is
  // handled without negating in that type.
  char wide[16];
  EXPECT_EQ(group_digits(wide, sizeof wide, -2147483647 - 1), 14u);
  EXPECT_STREQ(wide, "-2,147,483,648");
  // One byte has room for the terminator alone. With size 0 not even that may be written, which
  // the null pointer checks.
  char tiny[1] = {'#'};
  EXPECT_EQ(group_digits(tiny, 1, 5), 0u);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(group_digits(nullptr, 0, 5), 0u);
}

TEST(Julian, Texts) {
  EXPECT_EQ(text_of(julian_text, shown(1997, 10, 26)), "October 13th, 1997 (JDN 2,450,748)\n");
  // No Julian date before JDN 1: the line says so instead of a month name.
  EXPECT_EQ(text_of(julian_text, shown(-4714, 1, 1)), "(no month) 0th, 0 (JDN -327)\n");
}

TEST(French, FromJdn) {
  // The rows take the first and last days of the range and the day outside each end. JDN 2376205
  // is 365 days after the first day and opens year 2.
  const JdnCase cases[] = {
      {2375839, 0, 0, 0},   {2375840, 1, 1, 1},   {2376205, 2, 1, 1}, {2376513, 2, 11, 9},
      {2380951, 14, 13, 4}, {2380952, 14, 13, 5}, {2380953, 0, 0, 0}, {2450748, 0, 0, 0},
  };
  expect_dates(french_from_jdn, cases);
}

// The whole range, day by day: each Republican year has twelve months of 30
// days and five or six complementary days, and follows the one before.
TEST(French, WholeRangeRunsOnDayByDay) {
  // The expected date is carried forward only by the rules checked below, starting from 1/1/1.
  // ASSERT ends the test at the first mismatch, because every later day would be compared with a
  // wrong expectation.
  int32_t year = 1, month = 1, day = 1;
  for (int32_t jdn = french_first_jdn; jdn <= french_last_jdn; ++jdn) {
    int32_t y, m, d;
    french_from_jdn(jdn, y, m, d);
    ASSERT_EQ(y, year) << jdn;
    ASSERT_EQ(m, month) << jdn;
    ASSERT_EQ(d, day) << jdn;
    int32_t next_y, next_m, next_d;
    french_from_jdn(jdn + 1, next_y, next_m, next_d);
    // The day after the last one converts to zeros, so it must not reach the successor checks.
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
      // Either length is accepted here. The conversion gives six complementary days to years 3, 7
      // and 11.
      ASSERT_TRUE(day == 5 || day == 6) << jdn;
      ASSERT_EQ(next_y, year + 1);
      ASSERT_EQ(next_m, 1);
      ASSERT_EQ(next_d, 1);
      ++year;
      month = 1;
      day = 1;
    }
  }
  EXPECT_EQ(year, 14);
  EXPECT_EQ(month, 13);
  EXPECT_EQ(day, 5);
}

// The two empty results are the days just before and just after the range, where the builder
// returns 0.
TEST(French, Texts) {
  EXPECT_EQ(text_of(french_text, shown(1794, 7, 27)), "Thermidor 9th, 2\n");
  EXPECT_EQ(text_of(french_text, shown(1806, 9, 22)), "Extra 5th, 14\n");
  EXPECT_EQ(text_of(french_text, shown(1792, 9, 22)), "Vendemiaire 1st, 1\n");
  EXPECT_EQ(text_of(french_text, shown(1792, 9, 21)), "");
  EXPECT_EQ(text_of(french_text, shown(1806, 9, 23)), "");
}

TEST(Goddess, YearAndMonthLengths) {
  // Year 102 is leap through the multiple of 51 alone, and 2996 through the multiple of 4 alone.
  EXPECT_EQ(goddess_year_length(0), 739);
  EXPECT_EQ(goddess_year_length(1), 738);
  EXPECT_EQ(goddess_year_length(51), 739);
  EXPECT_EQ(goddess_year_length(102), 739);
  EXPECT_EQ(goddess_year_length(2996), 739);
  EXPECT_EQ(goddess_year_length(2997), 738);
  int32_t cycle = 0;
  // 204 is the least common multiple of 4 and 51. It holds 51 + 4 - 1 = 54 leap years, year 0
  // counting once, so the sum is 204 * 738 + 54 = 150606.
  for (int32_t y = 0; y < 204; ++y) cycle += goddess_year_length(y);
  EXPECT_EQ(cycle, 150606);
  int32_t lengths[26];
  // One common and one leap year. Thirteen months of 30 days and twelve of 29 make 738; the leap
  // day goes to month 24.
  for (int32_t y : {1, 4}) {
    goddess_month_lengths(y, lengths);
    int32_t total = 0;
    for (int32_t m = 1; m <= 25; ++m) total += lengths[m];
    EXPECT_EQ(total, goddess_year_length(y));
    EXPECT_EQ(lengths[1], 30);
    EXPECT_EQ(lengths[2], 29);
    EXPECT_EQ(lengths[24], y == 4 ? 30 : 29);
  }
}

TEST(Goddess, FromDay) {
  struct Case {
    int32_t day_number, year, month, day;
    const char* text;
  };
  // The rows pair the last day of a year or cycle with the first of the next: 238557 is the epoch
  // plus 738, the last day of the 739-day year 0. Day 30 of month 24 in 2996 exists only because
  // that year is leap.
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
    GoddessDate date;
    date.day_number = c.day_number;
    goddess_from_day(date);
    EXPECT_EQ(date.valid, 1);
    EXPECT_EQ(date.year, c.year) << c.day_number;
    EXPECT_EQ(date.month, c.month) << c.day_number;
    EXPECT_EQ(date.day, c.day) << c.day_number;
    // This local hides the function of the same name for the rest of the loop body. Setting jdn
    // alone is enough, as goddess_text reads no other field.
    ShownDate shown_date;
    shown_date.jdn = c.day_number;
    EXPECT_EQ(text_of(goddess_text, shown_date), c.text);
  }
}

// Consecutive day numbers advance by one day, across months, years and
// cycles, on both sides of the epoch.
TEST(Goddess, DaysRunOnAcrossCycles) {
  GoddessDate previous;
  // Starts three days short of two whole cycles before the epoch and runs to three days past two
  // cycles after it, so cycle borders are crossed on both sides of zero.
  previous.day_number = 237819 - 2 * 150606 - 3;
  goddess_from_day(previous);
  for (int32_t n = previous.day_number + 1; n <= 237819 + 2 * 150606 + 3; ++n) {
    GoddessDate date;
    date.day_number = n;
    goddess_from_day(date);
    int32_t lengths[26];
    // The lengths come from the full year, negative ones included, while the conversion uses the
    // place in the cycle. They agree because 204 is a multiple of both 4 and 51.
    goddess_month_lengths(previous.year, lengths);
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
    previous = date;
  }
}

TEST(Moon, Phases) {
  struct Case {
    int32_t year, month, day, phase;
  };
  // Phases run from 0 (new) through 4 (full) to 7 (waning crescent).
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
    // A phase that differs from the current one must be the next in the list, so skipping or going
    // back fails.
    if (phase != expected[index]) {
      // The first phase may have begun before day 290.
      if (index > 0) {
        ASSERT_TRUE(held == 3 || held == 4) << "day " << n << " after " << held << " days";
      }
      ++index;
      // Must come before the next line, which would otherwise read past the end of the list.
      ASSERT_LT(index, std::size(expected));
      ASSERT_EQ(phase, expected[index]) << "day " << n;
      held = 0;
    }
    ++held;
  }
  // The last phase must have been reached, but its length is not checked because day 329 may cut
  // it short.
  EXPECT_EQ(index, std::size(expected) - 1);
}

TEST(Thelemic, RomanNumerals) {
  struct Case {
    int32_t value;
    const char* numeral;  // null when it cannot be built in 10 characters
  };
  // Nine characters and a terminator fill the 10 bytes: CLXXXVIII (188) fits, CCLXXXVIII (288)
  // does not. 4000 is refused as well, although four letters would fit. Zero and negative values
  // succeed with an empty numeral, so null alone means failure.
  const Case cases[] = {
      {0, ""},         {4, "IV"},
      {9, "IX"},       {40, "XL"},
      {93, "XCIII"},   {188, "CLXXXVIII"},
      {288, nullptr},  {3999, "MMMCMXCIX"},
      {4000, nullptr}, {1994, "MCMXCIV"},
      {3888, nullptr}, {2147483647, nullptr},
      {-5, ""},        {-2147483647 - 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[12];
    memset(buffer, '#', sizeof buffer);
    const char* result = roman_numeral(c.value, buffer, 10);
    // After a null result the buffer's text is not examined, only that nothing was written past
    // the given size.
    if (c.numeral == nullptr) {
      EXPECT_EQ(result, nullptr) << c.value;
    } else {
      EXPECT_EQ(result, buffer) << c.value;
      EXPECT_STREQ(buffer, c.numeral) << c.value;
    }
    EXPECT_EQ(buffer[10], '#') << "written beyond the buffer for " << c.value;
  }
  char small[3];
  EXPECT_EQ(roman_numeral(3, small, sizeof small), nullptr);  // "III" and its terminator need 4
  EXPECT_STREQ(roman_numeral(2, small, sizeof small), "II");
  EXPECT_EQ(roman_numeral(0, small, 0), nullptr);
}

TEST(Thelemic, Texts) {
  // The count is the year less 1904: 1997 gives 93. In 1904 it is 0, whose numeral is empty, so
  // the line ends with a space after "Anno".
  EXPECT_EQ(text_of(thelemic_text, shown(1997, 10, 26)), "October 26th, Anno XCIII\n");
  EXPECT_EQ(text_of(thelemic_text, shown(1904, 1, 1)), "January 1st, Anno \n");
  EXPECT_EQ(text_of(thelemic_text, shown(2092, 2, 3)), "Febuary 3rd, Anno CLXXXVIII\n");
  // Counts whose numeral cannot be built are shown in digits.
  EXPECT_EQ(text_of(thelemic_text, shown(2192, 5, 1)), "May 1st, Anno 288\n");
  EXPECT_EQ(text_of(thelemic_text, shown(5904, 5, 1)), "May 1st, Anno 4000\n");
  EXPECT_EQ(text_of(thelemic_text, shown(max_year, 12, 31)), "December 31st, Anno 1463168\n");
}

}  // namespace
}  // namespace zorv
