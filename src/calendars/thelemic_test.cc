/*
 * Checks the Roman numerals at their limits of value and buffer room, and the Thelemic lines built
 * from them, including the fallback to decimal digits.
 */
#include "calendars/thelemic.h"

#include <gtest/gtest.h>

#include "date/gregorian.h"
#include "testing/calendar_texts.h"

namespace zorv {
namespace {

TEST(Thelemic, RomanNumerals) {
  struct Case {
    int32_t value;
    const char* numeral;  // null when it cannot be built in 10 characters
  };
  // With capacity 10 the length matters as well as the value: 3999 is MMMCMXCIX, nine characters,
  // and fits, while the smaller 288 is CCLXXXVIII, ten, and fails.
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
    // The array is two bytes longer than the capacity passed, so a terminator written one byte too
    // far would replace the '#' at index 10.
    memset(buffer, '#', sizeof buffer);
    const char* result = roman_numeral(c.value, buffer, 10);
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
  EXPECT_EQ(text_of(thelemic_text, shown(1997, 10, 26)), "October 26th, Anno XCIII\n");
  // A count of 0 has an empty numeral, so the space after Anno stays.
  EXPECT_EQ(text_of(thelemic_text, shown(1904, 1, 1)), "January 1st, Anno \n");
  EXPECT_EQ(text_of(thelemic_text, shown(2092, 2, 3)), "Febuary 3rd, Anno CLXXXVIII\n");
  // Counts whose numeral cannot be built are shown in digits.
  EXPECT_EQ(text_of(thelemic_text, shown(2192, 5, 1)), "May 1st, Anno 288\n");
  // 5904 - 1904 is 4000, one above the largest numeral.
  EXPECT_EQ(text_of(thelemic_text, shown(5904, 5, 1)), "May 1st, Anno 4000\n");
  EXPECT_EQ(text_of(thelemic_text, shown(max_year, 12, 31)), "December 31st, Anno 1463168\n");
}

}  // namespace
}  // namespace zorv
