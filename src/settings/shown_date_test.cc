// The shown date from the clock: the local date of a time, and none for a
// time the local calendar cannot hold.
#include "settings/shown_date.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <limits>

namespace zorv {
namespace {

TEST(ShownDate, LocalDateOfATime) {
  const char* saved = getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  setenv("TZ", "AAA-14", 1);  // fourteen hours east of UTC
  tzset();
  int32_t year = 0, month = 0, day = 0;
  ASSERT_TRUE(local_date(0, year, month, day));
  EXPECT_EQ(year * 10000 + month * 100 + day, 19700101);
  ASSERT_TRUE(local_date(10 * 3600, year, month, day));  // 10:00 UTC is past midnight there
  EXPECT_EQ(year * 10000 + month * 100 + day, 19700102);
  // A time whose year no int holds: no date, and the fields as they were.
  year = month = day = -7;
  EXPECT_FALSE(local_date(std::numeric_limits<time_t>::max(), year, month, day));
  EXPECT_EQ(year, -7);
  EXPECT_EQ(month, -7);
  EXPECT_EQ(day, -7);
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace zorv
