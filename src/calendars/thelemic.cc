/*
 * Turns a date into the Thelemic line by subtracting 1904 from the year and writing the count as a
 * Roman numeral. The numeral is built greedily from a table of falling values, with the room
 * checked before each append. When it cannot be built, the count is written in decimal digits
 * instead.
 */
#include "calendars/thelemic.h"

#include <cstring>

#include "calendars/names.h"
#include "platform/format_text.h"

namespace zorv {

namespace {

struct RomanRow {
  int32_t value;
  char numeral[2];
  int32_t subtractive_value;
  char subtractive_numeral[3];
};

// From the largest value down; the last row's subtractive pair repeats "I".
const RomanRow roman_rows[7] = {
    {1000, "M", 900, "CM"}, {500, "D", 400, "CD"}, {100, "C", 90, "XC"}, {50, "L", 40, "XL"},
    {10, "X", 9, "IX"},     {5, "V", 4, "IV"},     {1, "I", 1, "I"},
};

// Appends text when it leaves room for the terminator; false otherwise.
bool append(char* buffer, size_t capacity, size_t& length, const char* text) {
  const size_t n = strlen(text);
  if (length + n >= capacity) return false;
  memcpy(buffer + length, text, n + 1);
  length += n;
  return true;
}

}  // namespace

const char* roman_numeral(int32_t value, char* buffer, size_t capacity) {
  if (capacity == 0) return nullptr;
  buffer[0] = '\0';
  if (value > 3999) return nullptr;
  size_t length = 0;
  // 1994 takes M, CM, XC and IV in turn, leaving 994, 94, 4 and 0.
  for (const RomanRow& row : roman_rows) {
    while (value >= row.value) {
      if (!append(buffer, capacity, length, row.numeral)) break;
      value -= row.value;
    }
    if (value >= row.value) break;  // the numeral did not fit
    if (value >= row.subtractive_value) {
      if (!append(buffer, capacity, length, row.subtractive_numeral)) break;
      value -= row.subtractive_value;
    }
    // Zero and negative values return here in the first row, with the text still empty.
    if (value <= 0) return buffer;
  }
  buffer[0] = '\0';
  return nullptr;
}

size_t thelemic_text(char* buffer, size_t size, const ShownDate& date) {
  const int32_t count = date.year - thelemic_first_year;
  // Room for nine characters: 188 fits as CLXXXVIII, but 288 needs ten and is shown in digits.
  char numeral[10];
  if (roman_numeral(count, numeral, sizeof numeral) == nullptr) {
    format_text(numeral, sizeof numeral, "%i", count);
  }
  return format_text(buffer, size, "%s %i%s, Anno %s\n", month_name(date.month), date.day,
                     ordinal_suffix(date.day), numeral);
}

}  // namespace zorv
