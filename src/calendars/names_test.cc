#include "calendars/names.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>

namespace zorv {
namespace {

TEST(Names, OrdinalSuffix) {
  struct Case {
    int32_t n;
    const char* suffix;
  };
  // The last two digits decide first: 111 leaves 11 and takes "th", while 101 leaves 1 and takes
  // "st"; 2147483647 leaves 47, then 7.
  const Case cases[] = {{0, "th"},    {1, "st"},         {2, "nd"},   {3, "rd"},   {4, "th"},
                        {11, "th"},   {12, "th"},        {13, "th"},  {21, "st"},  {22, "nd"},
                        {23, "rd"},   {30, "th"},        {101, "st"}, {111, "th"}, {112, "th"},
                        {1000, "th"}, {2147483647, "th"}};
  for (const Case& c : cases) EXPECT_STREQ(ordinal_suffix(c.n), c.suffix) << c.n;
}

// The names are English's, as the C library's POSIX locale has them, but
// for February, which ZORV has always spelt "Febuary" (kept on purpose);
// there is no name beyond the ends.
TEST(Names, TablesAreEnglishsNames) {
  setlocale(LC_TIME, "C");
  for (int month = 1; month <= 12; ++month) {
    tm date{};
    date.tm_mon = month - 1;
    char english[32];
    strftime(english, sizeof english, "%B", &date);
    EXPECT_STREQ(month_name(month), month == 2 ? "Febuary" : english) << month;
  }
  for (int weekday = 0; weekday <= 6; ++weekday) {
    tm date{};
    date.tm_wday = weekday;
    char english[32];
    strftime(english, sizeof english, "%A", &date);
    EXPECT_STREQ(weekday_name(weekday), english) << weekday;
  }
  EXPECT_EQ(month_name(0), nullptr);
  EXPECT_EQ(month_name(13), nullptr);
  EXPECT_EQ(weekday_name(-1), nullptr);
  EXPECT_EQ(weekday_name(7), nullptr);
}

}  // namespace
}  // namespace zorv
