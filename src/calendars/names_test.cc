/*
 * Checks the ordinal suffixes, and the month and weekday names at their ends and one step beyond,
 * where null is expected.
 */
#include "calendars/names.h"

#include <gtest/gtest.h>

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

TEST(Names, TablesAndTheirEnds) {
  EXPECT_STREQ(month_name(1), "January");
  EXPECT_STREQ(month_name(2), "Febuary");
  EXPECT_STREQ(month_name(12), "December");
  EXPECT_EQ(month_name(0), nullptr);
  EXPECT_EQ(month_name(13), nullptr);
  EXPECT_STREQ(weekday_name(0), "Sunday");
  EXPECT_STREQ(weekday_name(6), "Saturday");
  EXPECT_EQ(weekday_name(-1), nullptr);
  EXPECT_EQ(weekday_name(7), nullptr);
}

}  // namespace
}  // namespace zorv
