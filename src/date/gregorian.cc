#include "date/gregorian.h"

#include <cstdint>

namespace zorv {

// Days of each month of a common year, indexed 1 to 12.
static const int32_t month_lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int32_t is_leap_year(int32_t year) {
  const uint32_t u = static_cast<uint32_t>(year);
  return (u % 400 == 0 || (u % 4 == 0 && u % 100 != 0)) ? 1 : 0;
}

int32_t month_length(int32_t year, int32_t month) {
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : month_lengths[month];
}

int32_t day_number(int32_t year, int32_t month, int32_t day) {
  const uint32_t m = static_cast<uint32_t>(month);
  // Days before the month, counting February as 30 days: 0, 31, 61, ... 336.
  uint32_t n = static_cast<uint32_t>(day) + (3057u * m - 3007u) / 100u;
  if (m > 2) n -= is_leap_year(year) ? 1u : 2u;
  const uint32_t y = static_cast<uint32_t>(year) - 1u;  // years before this one; wraps for B.C.
  n += 365u * y + y / 4u - y / 100u + y / 400u;
  return static_cast<int32_t>(n);  // the wrapped sum read as signed
}

CivilDate date_of_day_number(int32_t number) {
  // Days since 1 January of year 1, taken apart by 400-year cycles, then
  // centuries, four-year spans and years; the last of each is a day longer.
  uint32_t days = static_cast<uint32_t>(number) - 1u;
  uint32_t years = days / 146097u * 400u;
  days %= 146097u;
  uint32_t part = days / 36524u < 3u ? days / 36524u : 3u;
  years += part * 100u;
  days -= part * 36524u;
  years += days / 1461u * 4u;
  days %= 1461u;
  part = days / 365u < 3u ? days / 365u : 3u;
  years += part;
  days -= part * 365u;
  CivilDate date{static_cast<int32_t>(years) + 1, 1, 1};
  while (days >= static_cast<uint32_t>(month_length(date.year, date.month))) {
    days -= static_cast<uint32_t>(month_length(date.year, date.month));
    ++date.month;
  }
  date.day = static_cast<int32_t>(days) + 1;
  return date;
}

int32_t day_of_year(int32_t year, int32_t month, int32_t day) {
  const uint32_t first = static_cast<uint32_t>(day_number(year, 1, 1));
  const uint32_t n = static_cast<uint32_t>(day_number(year, month, day));
  return static_cast<int32_t>(n - first + 1u);
}

int32_t weekday(int32_t year, int32_t month, int32_t day) {
  // Day 1 is a Monday. For every accepted year the day number is positive,
  // so the remainder is 0 to 6.
  return day_number(year, month, day) % 7;
}

int32_t week_number(int32_t year, int32_t month, int32_t day) {
  const int32_t w0 = day_number(year, 1, 1) % 7;  // weekday of 1 January
  const int32_t n = day_of_year(year, month, day);
  return (n - 1 + w0) / 7 + (w0 <= 3 ? 1 : 0);
}

int32_t is_valid_date(int32_t year, int32_t month, int32_t day) {
  const uint32_t m = static_cast<uint32_t>(month);
  const uint32_t d = static_cast<uint32_t>(day);
  if (year == 0 || year < min_year || year > max_year) return 0;
  if (m == 0 || m > 12 || d == 0) return 0;
  return d <= static_cast<uint32_t>(month_length(year, month)) ? 1 : 0;
}

void easter_sunday(int32_t year, int32_t& month, int32_t& day) {
  const int32_t a = year % 19;
  const int32_t b = year / 100;
  const int32_t c = year % 100;
  const int32_t d = b / 4;
  const int32_t e = b % 4;
  const int32_t f = (b + 8) / 25;
  const int32_t g = (b - f + 1) / 3;
  const int32_t h = (19 * a + b - d - g + 15) % 30;
  const int32_t i = c / 4;
  const int32_t k = c % 4;
  const int32_t l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int32_t m = (a + 11 * h + 22 * l) / 451;
  month = (h + l - 7 * m + 114) / 31;
  day = (h + l - 7 * m + 114) % 31 + 1;
}

int32_t julian_day_number(int32_t year, int32_t month, int32_t day) {
  // Signed 32-bit with truncating division. 1461 * (year + 4800) is the
  // largest term; it fits for every year up to max_year.
  if (year < 0) ++year;                 // 1 B.C. becomes year 0
  const int32_t a = (month - 14) / 12;  // -1 for January and February, else 0
  return day - 32076 + (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
         (3 * ((year + 4900 + a) / 100)) / 4 + 1;
}

}  // namespace zorv
