// Dates as people write them on zorvbook's command line, and as address
// books write them: the one reading of YYYY-MM-DD, --MM-DD, YYYY-MM, YYYY,
// month names and the words today and tomorrow.
#ifndef ZORV_BOOK_DATES_H
#define ZORV_BOOK_DATES_H

#include <cstdint>
#include <string>
#include <string_view>

#include "book/outcome.h"
#include "date/gregorian.h"

namespace zorv {

/// The last year zorvbook's commands list or draw.
constexpr int32_t last_listed_year = 9999;

/// The fields of a date as written: year 0 for one written without a year.
struct WrittenDate {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
};

/// Reads the forms of ISO 8601 that datebooks and address books use:
/// YYYY-MM-DD or YYYYMMDD, and --MM-DD or --MMDD without a year. With
/// bc, a year of up to four digits after a minus sign is a year B.C.
/// (-044-03-15). Checks the form only, not that the date exists; false
/// when it is not one of them.
bool read_iso_date(std::string_view text, WrittenDate& date, bool bc = false);

/// A date for a record, as add takes it: YYYY-MM-DD (-YYY-MM-DD for years
/// B.C.) or --MM-DD. Done, with date filled, or refused with why it is not
/// one: its form, a year four columns cannot hold, a day that does not
/// exist.
Outcome parse_record_date(std::string_view text, WrittenDate& date);

/// A day of the years 1 to 9999: YYYY-MM-DD, or the words today and
/// tomorrow (after today). False when it is none of them.
bool parse_day(std::string_view text, const CivilDate& today, CivilDate& date);

/// A month or a whole year, as month takes it: YYYY-MM or YYYY/MM, a
/// month of this year as a number (10) or a name (Oct, October, any case),
/// or a year alone (YYYY, month 0), of the years 1 to 9999.
enum class MonthWord {
  month,    // year and month set
  year,     // year set, month 0
  not_one,  // not written as a month or a year at all
  no_such,  // written as one, but there is none (2026-13, 0000): why says so
};
MonthWord parse_month_word(std::string_view text, int32_t this_year, int32_t& year, int32_t& month,
                           std::string& why);

}  // namespace zorv

#endif  // ZORV_BOOK_DATES_H
