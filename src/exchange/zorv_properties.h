// What zorvbook export writes for zorvbook import to read back, and what
// address books write that import reads as "no year".
#ifndef ZORV_EXCHANGE_ZORV_PROPERTIES_H
#define ZORV_EXCHANGE_ZORV_PROPERTIES_H

#include <cstdint>

namespace zorv {

/// The year phones and address books write for a birthday without one, and
/// the year an exported event starts in when its record shows none (no
/// year, a hidden one, or one B.C.): a leap year, so that 29 February
/// exists. Import reads it as no year.
constexpr int32_t placeholder_year = 1604;

/// The property in which export writes the year a record shows, so that
/// import reads back a year that DTSTART cannot hold (one B.C., or 9999).
constexpr const char* zorv_year_property = "X-ZORV-YEAR";

/// The property, TRUE when it is there, in which export says that ZORV
/// shows a record without its year (column 10 is C), so that import reads
/// back the line as it was.
constexpr const char* zorv_hide_year_property = "X-ZORV-HIDE-YEAR";

/// The property in which export writes a reminder's rule as its line does
/// (columns 2 to 10, "05SUN+2  "), so that import reads back the line as
/// it was, Easter's too, which iCalendar can only give as dates.
constexpr const char* zorv_rule_property = "X-ZORV-RULE";

/// The property in which export writes each attribute line of a reminder
/// ("+ at 18:00; until 2027-03-31"), one property a line, so that import
/// reads back the clauses as they were, weekend moves too, which iCalendar
/// can only give as dates.
constexpr const char* zorv_clauses_property = "X-ZORV-CLAUSES";

}  // namespace zorv

#endif  // ZORV_EXCHANGE_ZORV_PROPERTIES_H
