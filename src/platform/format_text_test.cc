// ZORV's formatter: what snprintf writes, for the directives the programs
// use, and the digits of the Julian Day Number grouped in threes.
#include "platform/format_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zorv {
namespace {

// The directives the report uses read as snprintf reads them.
TEST(FormatText, AgreesWithSnprintf) {
  char ours[64], theirs[64];
  for (const int value :
       {0, 7, -7, 52, -44, 1952, -999, 12345, -123456, 2147483647, -2147483647 - 1}) {
    for (const char* format :
         {"%i", "%d", "%4i", "%-4i", "In %4i ", "%i%%", "%2d:%i", "%02i", "%04i-%02d", "%010i"}) {
      // Both values go to every format: printf ignores arguments beyond those its directives take,
      // so one call serves formats with one directive and with two.
      const int length = snprintf(theirs, sizeof theirs, format, value, value);
      EXPECT_EQ(format_text(ours, sizeof ours, format, value, value), static_cast<size_t>(length))
          << format << " " << value;
      EXPECT_STREQ(ours, theirs) << format << " " << value;
    }
    // Up to 2,147,483,648,000 in magnitude, beyond an int, so %ld has to fetch a full long.
    const long wide = value * 1000L;
    snprintf(theirs, sizeof theirs, "%ld", wide);
    format_text(ours, sizeof ours, "%ld", wide);
    EXPECT_STREQ(ours, theirs);
  }
  for (const char* text : {"", "Moon:", "Goddess Lunar:", "a label longer than fifteen"}) {
    // A width is a minimum: "Goddess Lunar:" has 14 characters and gets one space, while the
    // longest text is written whole.
    snprintf(theirs, sizeof theirs, "%-15s%s|%5s", text, "x", text);
    format_text(ours, sizeof ours, "%-15s%s|%5s", text, "x", text);
    EXPECT_STREQ(ours, theirs) << text;
  }
  EXPECT_EQ(format_text(ours, sizeof ours, "%x", 5), 0u);  // not one the report uses
  EXPECT_STREQ(ours, "");
}

TEST(FormatText, NeverOverflows) {
  char buffer[8];
  // Filled with 'x' so that a terminator found later must have been written by the call.
  memset(buffer, 'x', sizeof buffer);
  // Seven characters and the terminator fill all eight bytes; one character more and the call
  // gives up, leaving the empty text.
  EXPECT_EQ(format_text(buffer, 8, "%s", "1234567"), 7u);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(format_text(buffer, 8, "%s", "12345678"), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(format_text(buffer, 0, "%s", "1"), 0u);
}

TEST(FormatText, GroupDigits) {
  struct Case {
    int32_t n;
    const char* text;
  };
  // With a size of 10, nine characters fit beside the terminator. "9,999,999" has exactly nine,
  // "10,000,000" has ten. The sign counts too: "-999,999" has eight and fits, "-1,000,000" has ten
  // and does not.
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
    memset(buffer, '#', sizeof buffer);
    // The size passed is two less than the array, so that buffer[10] can show a write past the
    // end.
    const size_t length = group_digits(buffer, 10, c.n);
    EXPECT_STREQ(buffer, c.text) << c.n;
    EXPECT_EQ(length, strlen(c.text)) << c.n;
    EXPECT_EQ(buffer[10], '#') << "written beyond the buffer for " << c.n;
  }
  char wide[16];
  EXPECT_EQ(group_digits(wide, sizeof wide, -2147483647 - 1), 14u);
  EXPECT_STREQ(wide, "-2,147,483,648");
  char tiny[1] = {'#'};
  // One byte holds only the terminator, so the digit is refused and '\0' replaces the '#'.
  EXPECT_EQ(group_digits(tiny, 1, 5), 0u);
  EXPECT_EQ(tiny[0], '\0');
  // A size of 0 returns before the buffer is touched, so even null is accepted.
  EXPECT_EQ(group_digits(nullptr, 0, 5), 0u);
}

}  // namespace
}  // namespace zorv
