/*
 * Checks number fields against a table and the character helpers against every byte above 127,
 * where a signed char or a locale could change the answer.
 */
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zorv {
namespace {

TEST(Ascii, FieldToIntReadsLikeAtoi) {
  struct Case {
    const char* text;
    size_t length;
    int32_t value;
  };
  // The length counts, not the terminator: "12345" with length 2 gives 12. The text holding a NUL
  // is written as two literals because "\02" would be read as a single octal escape.
  const Case cases[] = {
      {"10", 2, 10},
      {"  52", 4, 52},
      {"0000", 4, 0},
      {"    ", 4, 0},
      {"-500", 4, -500},
      {"+7", 2, 7},
      {" 9", 2, 9},
      {"\t9", 2, 9},
      {"1x", 2, 1},
      {"x1", 2, 0},
      {"", 0, 0},
      {"-", 1, 0},
      {"12345", 2, 12},
      {"1\n", 2, 1},
      {"\n", 1, 0},
      {"-999999", 7, -999999},
      {"9999999", 7, 9999999},
      // A NUL ends the field like any other non-digit.
      {"1\0"
       "2",
       3, 1},
      // Long runs of digits stop at nine, so the value always fits.
      {"99999999999999999999", 20, 999999999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_to_int(c.text, c.length), c.value) << '"' << c.text << '"';
  }
}

TEST(Ascii, CaseAndClassesIgnoreHighBytes) {
  for (int b = 128; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_FALSE(is_ascii_letter(c));
    EXPECT_FALSE(is_ascii_space(c));
    EXPECT_EQ(to_ascii_upper(c), c);
    EXPECT_EQ(to_ascii_lower(c), c);
  }
  EXPECT_EQ(to_ascii_upper('q'), 'Q');
  EXPECT_EQ(to_ascii_lower('Q'), 'q');
  EXPECT_TRUE(equal_ignoring_case("LibDir", "libdir", 6));
  EXPECT_FALSE(equal_ignoring_case("libdix", "libdir", 6));
  // The comparison stops at index 3, where the NUL of "lib" meets 'd', although 6 bytes were
  // allowed.
  EXPECT_FALSE(equal_ignoring_case("lib", "libdir", 6));
  EXPECT_FALSE(equal_ignoring_case("\xC9", "\xE9", 1));  // no Latin-1 case folding
}

}  // namespace
}  // namespace zorv
