// What the tests of the calendar lines share.
#ifndef ZORV_TESTING_CALENDAR_TEXTS_H
#define ZORV_TESTING_CALENDAR_TEXTS_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendars/calendar_lines.h"
#include "settings/shown_date.h"

namespace zorv {

/// A completed ShownDate.
inline ShownDate shown(int32_t year, int32_t month, int32_t day) {
  return shown_date(year, month, day);
}

/// The text a line's builder gives for a date.
inline std::string text_of(TextBuilder builder, const ShownDate& date) {
  char buffer[128];
  const size_t length = builder(buffer, sizeof buffer, date);
  EXPECT_EQ(length, strlen(buffer));
  return buffer;
}

/// A conversion from the JDN to a date, against a table of cases.
struct JdnCase {
  int32_t jdn, year, month, day;
};

template <size_t N>
void expect_dates(void (*convert)(int32_t, int32_t&, int32_t&, int32_t&),
                  const JdnCase (&cases)[N]) {
  for (const JdnCase& c : cases) {
    int32_t year = -9, month = -9, day = -9;
    convert(c.jdn, year, month, day);
    EXPECT_EQ(year, c.year) << c.jdn;
    EXPECT_EQ(month, c.month) << c.jdn;
    EXPECT_EQ(day, c.day) << c.jdn;
  }
}

}  // namespace zorv

#endif  // ZORV_TESTING_CALENDAR_TEXTS_H
