#include "calendars/names.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zorv {
namespace {

TEST(Names, OrdinalSuffix) {
  struct Case {
    int32_t n;
    const char* suffix;
  };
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

// The directives the report uses read as snprintf reads them.
TEST(Names, FormatTextAgreesWithSnprintf) {
  char ours[64], theirs[64];
  for (const int value :
       {0, 7, -7, 52, -44, 1952, -999, 12345, -123456, 2147483647, -2147483647 - 1}) {
    for (const char* format : {"%i", "%d", "%4i", "%-4i", "In %4i ", "%i%%", "%2d:%i"}) {
      const int length = snprintf(theirs, sizeof theirs, format, value, value);
      EXPECT_EQ(format_text(ours, sizeof ours, format, value, value), static_cast<size_t>(length))
          << format << " " << value;
      EXPECT_STREQ(ours, theirs) << format << " " << value;
    }
    const long wide = value * 1000L;
    snprintf(theirs, sizeof theirs, "%ld", wide);
    format_text(ours, sizeof ours, "%ld", wide);
    EXPECT_STREQ(ours, theirs);
  }
  for (const char* text : {"", "Moon:", "Goddess Lunar:", "a label longer than fifteen"}) {
    snprintf(theirs, sizeof theirs, "%-15s%s|%5s", text, "x", text);
    format_text(ours, sizeof ours, "%-15s%s|%5s", text, "x", text);
    EXPECT_STREQ(ours, theirs) << text;
  }
  EXPECT_EQ(format_text(ours, sizeof ours, "%x", 5), 0u);  // not one the report uses
  EXPECT_STREQ(ours, "");
}

TEST(Names, FormatTextNeverOverflows) {
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(format_text(buffer, 8, "%s", "1234567"), 7u);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(format_text(buffer, 8, "%s", "12345678"), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(format_text(buffer, 0, "%s", "1"), 0u);
}

}  // namespace
}  // namespace zorv
