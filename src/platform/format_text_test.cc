// ZORV's formatter: what snprintf writes, for the directives the programs
// use, and the digits of the Julian Day Number grouped in threes.
#include "platform/format_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// The digits as snprintf writes them, a comma before each group of three
// from the right; what does not fit the ten characters of the buffer is
// not written at all (the Julian Day Number's cut, kept on purpose).
TEST(FormatText, GroupDigits) {
  const auto grouped = [](int32_t n) {
    const std::string digits = std::to_string(n);
    const size_t first = n < 0 ? 1 : 0;
    std::string out = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); ++i) {
      if (i > first && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    return out;
  };
  std::vector<int32_t> values = {0,        999,     1000,     -1000,      9999999,
                                 10000000, -999999, -1000000, 2147483647, -2147483647 - 1};
  for (int32_t n = -1100000; n <= 11000000; n += 997) values.push_back(n);
  for (const int32_t n : values) {
    char buffer[12];
    memset(buffer, '#', sizeof buffer);
    const size_t length = group_digits(buffer, 10, n);
    const std::string expected = grouped(n).size() < 10 ? grouped(n) : "";
    EXPECT_STREQ(buffer, expected.c_str()) << n;
    EXPECT_EQ(length, expected.size()) << n;
    EXPECT_EQ(buffer[10], '#') << "written beyond the buffer for " << n;
  }
  char wide[16];
  EXPECT_EQ(group_digits(wide, sizeof wide, -2147483647 - 1), 14u);
  EXPECT_STREQ(wide, "-2,147,483,648");
  char tiny[1] = {'#'};
  EXPECT_EQ(group_digits(tiny, 1, 5), 0u);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(group_digits(nullptr, 0, 5), 0u);
}

}  // namespace
}  // namespace zorv
