// Gregorian day counting, on which every calendar of the report rests.
//
// Years are signed year numbers with no year 0 (-1 is 1 B.C.). The day
// number counts 1 January of year 1 as day 1 and is computed in unsigned
// 32-bit arithmetic that wraps: a year B.C. enters as its two's-complement
// pattern. For years 1 and later that is ordinary arithmetic; for years B.C.
// it gives the day numbers, weekdays and leap years the program has always
// shown (1 January of year -1 is a Tuesday; -4, -100 and -400 are leap).
//
// Every function is exact for the dates the program accepts, years -999999
// to max_year; is_valid_date() rejects the rest.
#ifndef ZORV_DATE_GREGORIAN_H
#define ZORV_DATE_GREGORIAN_H

#include <cstdint>

namespace zorv {

/// The first year the command line can give (seven characters, sign included).
constexpr int32_t min_year = -999999;

/// The last year the program accepts: beyond it the Julian Day Number of
/// 31 December no longer fits in 32 bits.
constexpr int32_t max_year = 1465072;

/// 1 for a leap year under the unsigned rule, else 0.
int32_t is_leap_year(int32_t year);

/// Days in a month (1 to 12) of the given year, February 29 in a leap year.
int32_t month_length(int32_t year, int32_t month);

/// The day number of a date; 1 January 2000 is 730120.
int32_t day_number(int32_t year, int32_t month, int32_t day);

/// A date of the Gregorian calendar.
struct CivilDate {
  int32_t year;
  int32_t month;
  int32_t day;
};

/// The date of a day number of the years 1 to max_year, the inverse of
/// day_number(): day 1 is 1 January of year 1.
CivilDate date_of_day_number(int32_t number);

/// 1 to 366.
int32_t day_of_year(int32_t year, int32_t month, int32_t day);

/// 0 = Sunday to 6 = Saturday.
int32_t weekday(int32_t year, int32_t month, int32_t day);

/// Sunday-based week of the year, 0 to 53; the week holding 1 January is
/// week 1 when that day is a Sunday to Wednesday, else week 0.
int32_t week_number(int32_t year, int32_t month, int32_t day);

/// 1 when the triple is a date the program can show, else 0: year 0,
/// years outside min_year to max_year, month 0 or above 12, day 0 or beyond the month's
/// length are invalid. Negative month and day values fail.
int32_t is_valid_date(int32_t year, int32_t month, int32_t day);

/// The first year of Easter by the Gregorian computus.
constexpr int32_t first_gregorian_easter = 1583;

/// The month and day of Easter Sunday in a year from 1583, by the Gregorian
/// computus (the anonymous Gregorian algorithm of Meeus and Butcher).
void easter_sunday(int32_t year, int32_t& month, int32_t& day);

/// The Julian Day Number of a valid date (Gregorian-calendar formula for all
/// years); 1 January 2000 is 2451545.
int32_t julian_day_number(int32_t year, int32_t month, int32_t day);

}  // namespace zorv

#endif  // ZORV_DATE_GREGORIAN_H
