// Attribute lines: the rest of a repeating date, below its record.
//
// A line whose first character is '+', directly below a record line or
// below another '+' line of the same record, holds clauses for that record:
// '+', a space, then clauses separated by ';'. An older reader takes such a
// line for a comment, and shows the record without them. Words are English,
// in any case, separated by spaces; write_clause_line() and
// write_except_line() write the canonical forms:
//
//   at 18:00, at 18:00-19:30    a time of day, or a span of one (24-hour,
//                               local time; the end after the start)
//   from 2027-01-06             the first day a rule without a date can
//                               fall on
//   until 2027-03-31            the last day it can fall on
//   5 times                     it falls so many times from its start
//   except 2027-01-20, ...      days of its rule that are not shown (the
//                               one clause that may come again)
//   every 3 weeks               the step of a dated rule: days (D), weeks
//                               (W), months (M) or years (Y)
//   on Mon, Wed, Fri            the weekdays of a daily or weekly dated
//                               rule (D, W, F), its date among them;
//   on weekdays                 Monday to Friday
//   for 4 days                  each time, it lasts so many days
//   weekend: before             off a Saturday or Sunday: to the Friday
//            after, nearest     before, the Monday after, the nearer of
//            skip               the two; or not shown that time
//   warn 7 days                 announced on each of so many days before
//                               each day it falls on (the one clause a
//                               birthday or an event takes too)
//
// A directive line gives a warning to every record below it in its file,
// until the next one: "% warn 7 days" ("% warn 0 days" ends it). A
// record's own warn clause wins. Every other '%' line is a comment.
//
// Where a question is left, iCalendar's answer holds: the weeks of "every
// N weeks" start on Monday, a yearly rule from 29 February falls in leap
// years only, "N times" and "until" count the days the rule gives before
// "except" takes any away and before a weekend move.
//
// This is the one reading and the one writing of an attribute line, as
// format.h is of a record line.
#ifndef ZORV_DATEBOOK_CLAUSES_H
#define ZORV_DATEBOOK_CLAUSES_H

#include <cstddef>
#include <cstdint>

namespace zorv {

/// The first character of an attribute line.
constexpr char clause_line_letter = '+';

/// The clauses, a bit each in Clauses::given.
enum ClauseBit : uint16_t {
  clause_at = 1 << 0,
  clause_from = 1 << 1,
  clause_until = 1 << 2,
  clause_times = 1 << 3,
  clause_except = 1 << 4,
  clause_every = 1 << 5,
  clause_on = 1 << 6,
  clause_for = 1 << 7,
  clause_weekend = 1 << 8,
  clause_warn = 1 << 9,
};

/// Where a day that falls on a Saturday or Sunday goes.
enum class WeekendMove : uint8_t { none, before, after, nearest, skip };

/// The limits of the numbers clauses hold.
constexpr int32_t clause_times_max = 9999;
constexpr int32_t clause_every_max = 9999;
constexpr int32_t clause_span_max = 366;
constexpr int32_t clause_warn_max = 365;

/// A record's clauses but its except days, which are handed on as they are
/// read (ExceptDays).
struct Clauses {
  uint16_t given = 0;
  int16_t start_minute = 0;  // at: minutes after midnight, 0 to 1439
  int16_t end_minute = -1;   // at: the end, after the start, or -1 for none
  int32_t from = 0;          // from and until: Julian Day Numbers
  int32_t until = 0;
  int32_t times = 0;
  int32_t every = 1;
  char every_unit = 0;  // the unit every was written in: 'D' days, 'W' weeks, 'M', 'Y'
  uint8_t on = 0;       // bit w for weekday w, 0 = Sunday to 6
  int16_t span = 1;     // for: 1 to clause_span_max days
  WeekendMove weekend = WeekendMove::none;
  int16_t warn = 0;  // warn: 1 to clause_warn_max days

  bool has(ClauseBit bit) const { return (given & bit) != 0; }
};

/// The except days of a record, as a reader keeps them.
class ExceptDays {
 public:
  /// A day (its Julian Day Number) of an except clause.
  virtual void add(int32_t jdn) = 0;
  /// True for a day an except clause named. Asked only of the days that
  /// the record's showings on the day being read depend on.
  virtual bool has(int32_t jdn) const = 0;

 protected:
  ~ExceptDays() = default;
};

/// What is wrong with a clause as written.
enum class ClauseFault : uint8_t {
  none,
  no_space,      // '+' not followed by a space
  empty,         // nothing between two ';', or a line without a clause
  unknown,       // no clause starts with this word
  malformed,     // a known clause, not written as it reads
  repeated,      // given before for the record (only except may come again)
  time_range,    // an hour above 23 or a minute above 59, or an end not after the start
  zero_times,    // 0 times
  number_range,  // a number beyond its clause's limit (every, times, for)
};

struct ClauseError {
  ClauseFault fault = ClauseFault::none;
  uint16_t column = 0;  // from 1, where the clause starts
  uint16_t end = 0;     // one past its last column

  explicit operator bool() const { return fault != ClauseFault::none; }
};

/// True for a piece of a line that is an attribute line.
inline bool is_clause_line(const char* line, size_t length) {
  return length > 0 && line[0] == clause_line_letter;
}

/// Reads an attribute line (its line feed included, up to a NUL) into
/// clauses, adding to those the record's earlier lines gave, and hands each
/// except day to excepts. Returns the first clause that does not read; the
/// clauses before it are kept, but a record with one is shown without any
/// of its clauses.
ClauseError read_clause_line(const char* line, size_t length, Clauses& clauses,
                             ExceptDays& excepts);

/// False when an attribute line holds no clause that can make a reminder
/// matter on days its rule does not give: "on", "for", "warn" (the days it
/// is announced on), or "weekend" when moves_land (the day looked at is a
/// Monday or a Friday, where a move lands). The clauses of a line that
/// does not read give none; those of other lines only take days away,
/// whatever else they say. True as soon as a clause starts with one of
/// those words, however the rest of it reads.
bool may_add_days(const char* line, size_t length, bool moves_land);

/// The same for a birthday or an event, which only "warn" brings to other
/// days.
bool may_warn(const char* line, size_t length);

/// The days of an attribute line that holds one warn clause that reads,
/// and no other clause; else 0.
int32_t warning_alone(const char* line, size_t length);

/// The first character of a directive line.
constexpr char directive_letter = '%';

/// What a line that starts with directive_letter is.
enum class DirectiveKind : uint8_t {
  comment,  // not a directive: "%" and anything but a space and "warn"
  warn,     // "% warn N days", N from 0 (no warning from here on) to clause_warn_max
  fault,    // "% warn" and what does not read as its days
};

struct Directive {
  DirectiveKind kind = DirectiveKind::comment;
  int16_t warn = 0;   // warn: the days
  ClauseError error;  // fault: what does not read, and where
};

/// Reads a line (its line feed included, up to a NUL) as a directive.
Directive read_directive(const char* line, size_t length);

/// Writes "% warn 7 days" and a terminator; returns its length, 0 when the
/// days are out of range or it does not fit.
size_t write_warn_directive(int32_t days, char* buffer, size_t size);

/// Why clauses cannot go with their record, once all of its lines are read.
enum class ClauseMisfit : uint8_t {
  none,
  not_a_reminder,       // only a reminder ('R') takes clauses but warn
  every_unfit,          // every N on a rule that is not dated D, W, M or Y, or in the wrong unit
  on_unfit,             // on on a rule that is not dated D, W or F
  start_not_on,         // the rule's date is not among its on days
  from_on_dated,        // from on a rule that has its date
  times_without_start,  // N times on a rule with neither a date nor from
  until_and_times,      // until and N times together
  until_before_start,   // until before the rule's date or from
  for_and_at,           // for and at together
  year_before_one,      // a dated rule with clauses whose year is before 1
};

/// Why the clauses cannot go with the record; none when they can.
struct RecordLine;
ClauseMisfit clause_misfit(const RecordLine& record, const Clauses& clauses);

/// The longest attribute line written, its line feed not counted: every
/// line ZORV reads whole (text_piece_max) with room to spare.
constexpr size_t clause_line_max = 240;

/// The except days one written line holds.
constexpr size_t except_line_days = 18;

/// Writes the clauses but except in their canonical form and order, a line
/// without its line end, and a terminator: "+ at 18:00; until 2027-03-31".
/// Returns its length, or 0 when there is no such clause or it does not
/// fit.
size_t write_clause_line(const Clauses& clauses, char* buffer, size_t size);

/// Writes "+ except 2027-01-20, 2027-02-17" of up to except_line_days
/// days; 0 when there are none or too many, or a day is not of the years 1
/// to 9999, or it does not fit.
size_t write_except_line(const int32_t* jdns, size_t count, char* buffer, size_t size);

/// Writes "18:00" or "18:00-19:30" for a time of at; returns its length.
size_t write_clock_time(int32_t start_minute, int32_t end_minute, char* buffer, size_t size);

/// Reads a date written YYYY-MM-DD of the years 1 to 9999 from the whole of
/// text; false when it is not one.
bool read_iso_date(const char* text, size_t length, int32_t& year, int32_t& month, int32_t& day);

}  // namespace zorv

#endif  // ZORV_DATEBOOK_CLAUSES_H
