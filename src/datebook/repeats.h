// The days a reminder with clauses falls on, and the days it is shown on.
//
// A reminder's rule gives its days (every and on change which); from,
// until, N times and except take some away; a weekend move takes each day
// left off a Saturday or Sunday; and from each day it then starts on, a
// span of "for N days" is shown on N days. Days are Julian Day Numbers, of
// the years 1 and later: before them a rule with clauses gives none.
#ifndef ZORV_DATEBOOK_REPEATS_H
#define ZORV_DATEBOOK_REPEATS_H

#include <cstdint>

#include "date/gregorian.h"
#include "datebook/clauses.h"
#include "datebook/format.h"

namespace zorv {

/// True when the rule, with every and on, gives the day; from, until, N
/// times and except not yet counted.
bool rule_gives(const RecordLine& reminder, const Clauses& clauses, int32_t jdn);

/// True when the reminder falls on the day before any weekend move: its
/// rule gives it, and from, until, N times and except leave it. The
/// clauses must fit the record (clause_misfit()).
bool reminder_occurs_on(const RecordLine& reminder, const Clauses& clauses,
                        const ExceptDays& excepts, int32_t jdn);

/// True when one of its showings starts on the day: a day it falls on, or
/// one moved there off a weekend.
bool reminder_starts_on(const RecordLine& reminder, const Clauses& clauses,
                        const ExceptDays& excepts, int32_t jdn);

/// How many days the rule gives from its start (its date, or from) up to
/// the day, the day not counted, counting no further than most.
int32_t days_given_before(const RecordLine& reminder, const Clauses& clauses, int32_t jdn,
                          int32_t most);

/// The first day of the reminder's showings that any day before jdn can
/// depend on: an except day earlier than this never matters on jdn.
inline int32_t earliest_day_read(const Clauses& clauses, int32_t jdn) {
  return jdn - (clauses.span - 1) - 2;
}

/// Calls visit(span_day) for each of the reminder's showings on the day,
/// the oldest start first: the day of its span, from 1 (1 for one that
/// does not span). visit returns false to stop.
template <class Visit>
void for_each_showing(const RecordLine& reminder, const Clauses& clauses, const ExceptDays& excepts,
                      int32_t jdn, Visit&& visit) {
  for (int32_t k = clauses.span - 1; k >= 0; --k) {
    if (reminder_starts_on(reminder, clauses, excepts, jdn - k) && !visit(k + 1)) return;
  }
}

/// The Julian Day Number of 1 January of the year 1, the first day
/// clauses count.
constexpr int32_t first_clause_jdn = 1721426;

/// The date of a Julian Day Number of the years 1 to 9999.
inline CivilDate date_of_jdn(int32_t jdn) { return date_of_day_number(jdn - first_clause_jdn + 1); }

}  // namespace zorv

#endif  // ZORV_DATEBOOK_REPEATS_H
