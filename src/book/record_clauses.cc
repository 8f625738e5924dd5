/*
 * Gathers a record's '+' lines, decides whether they apply, works out what the record shows on a
 * day, and puts clauses and their faults into words. One RecordClauses serves one record: read()
 * takes its lines in turn, and the first fault stays and switches the clauses off.
 * append_showings() asks used_by() first, so a record whose clauses do not read or do not fit
 * still appears as its columns say. The showing it fills in is what shown_with_showing() later
 * writes around the text.
 */
#include "book/record_clauses.h"

#include <algorithm>

#include "book/diagnostics.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "datebook/repeats.h"
#include "platform/format_text.h"

namespace zorv {

// lower_bound() finds the first day not below jdn, so inserting there keeps days_ sorted and free
// of doubles. With 5 and 9 held, 7 goes in before 9, and a second 9 changes nothing. has() does a
// binary search and would miss days if this order were broken.
void ExceptList::add(int32_t jdn) {
  const auto at = std::lower_bound(days_.begin(), days_.end(), jdn);
  if (at == days_.end() || *at != jdn) days_.insert(at, jdn);
}

bool ExceptList::has(int32_t jdn) const {
  return std::binary_search(days_.begin(), days_.end(), jdn);
}

// A line after a fault is counted but not parsed, so error and error_line stay with the first
// fault. Clauses from earlier lines remain in clauses: ask used_by() before relying on them.
void RecordClauses::read(const char* line, size_t length, size_t line_number) {
  ++lines;
  if (error) return;
  error = read_clause_line(line, length, clauses, excepts);
  if (error) error_line = line_number;
}

bool RecordClauses::used_by(const RecordLine& record) const {
  return lines > 0 && !error && clauses.given != 0 &&
         clause_misfit(record, clauses) == ClauseMisfit::none;
}

// The fallback appends exactly one entry, also for a day before first_clause_jdn. With clauses in
// use, a day that has no showing appends nothing.
void append_showings(const RecordLine& record, const RecordClauses* clauses, int32_t jdn,
                     std::vector<RecordLine>& shown) {
  if (clauses == nullptr || !clauses->used_by(record) || jdn < first_clause_jdn) {
    shown.push_back(record);
    return;
  }
  const Clauses& c = clauses->clauses;
  for_each_showing(record, c, clauses->excepts, jdn, [&](int32_t span_day) {
    RecordLine entry = record;
    entry.showing.timed = c.has(clause_at);
    entry.showing.start_minute = c.start_minute;
    // A negative end_minute stands for a time without an end.
    entry.showing.has_end = c.end_minute >= 0;
    entry.showing.end_minute = c.end_minute;
    // A span of one day leaves span_day as the record has it; shown_with_showing() writes "(day 2
    // of 4)" only for a span_day above 0.
    if (c.span > 1) {
      entry.showing.span_day = static_cast<int16_t>(span_day);
      entry.showing.span_days = c.span;
    }
    shown.push_back(entry);
    return true;
  });
}

std::string shown_with_showing(const RecordLine& record, const std::string& text) {
  std::string out;
  const Showing& showing = record.showing;
  if (showing.timed) {
    char time[16];
    out.append(time,
               write_clock_time(showing.start_minute, showing.has_end ? showing.end_minute : -1,
                                time, sizeof time));
    out += ' ';
  }
  out += text;
  if (showing.span_day > 0) {
    char day[32];
    out.append(
        day, format_text(day, sizeof day, " (day %i of %i)", showing.span_day, showing.span_days));
  }
  return out;
}

std::vector<std::string> clause_lines(const Clauses& clauses, const std::vector<int32_t>& excepts,
                                      bool& ok) {
  ok = true;
  std::vector<std::string> lines;
  char line[clause_line_max + 16];
  Clauses others = clauses;
  // The except days are written from excepts below, so their bit is taken out of the copy. A
  // record with nothing but except days then gets no line of other clauses.
  others.given = static_cast<uint16_t>(others.given & ~clause_except);
  if (others.given != 0) {
    const size_t length = write_clause_line(others, line, sizeof line);
    if (length == 0) ok = false;
    lines.emplace_back(line, length);
  }
  // Goes through the days in blocks of except_line_days, the last block taking what is left. A
  // block that cannot be written still adds an empty string, so look at ok before using the lines.
  for (size_t i = 0; i < excepts.size(); i += except_line_days) {
    const size_t count = std::min(except_line_days, excepts.size() - i);
    const size_t length = write_except_line(excepts.data() + i, count, line, sizeof line);
    if (length == 0) ok = false;
    lines.emplace_back(line, length);
  }
  return lines;
}

// The year is padded to four digits: year 33 gives "0033-04-03", the YYYY-MM-DD form that the
// clauses take.
std::string iso_date(int32_t jdn) {
  const CivilDate date = date_of_jdn(jdn);
  return format("%04d-%02d-%02d", date.year, date.month, date.day);
}

// What is wrong with a clause, and how it is written.
std::string clause_fault_text(ClauseFault fault, const std::string& clause) {
  // One list of forms serves both the unknown and the malformed message; a change to what the
  // clauses accept has to be made here too.
  static const char* const forms =
      "at 18:00 or at 18:00-19:30; from YYYY-MM-DD; until YYYY-MM-DD; N times; except "
      "YYYY-MM-DD, YYYY-MM-DD; every N days, weeks, months or years; on Mon, Wed, Fri or on "
      "weekdays; for N days; weekend: before, after, nearest or skip; warn N days";
  switch (fault) {
    case ClauseFault::no_space:
      return "an attribute line is '+', a space, then clauses separated by ';'";
    case ClauseFault::empty:
      return "an empty clause: between two ';', or after '+ ', there must be one";
    case ClauseFault::unknown:
      return format("'%s' is no clause (the clauses: %s)", clause.c_str(), forms);
    case ClauseFault::malformed:
      return format(
          "'%s' does not read as a clause (the forms: %s; a date is of the years 1 "
          "to 9999)",
          clause.c_str(), forms);
    case ClauseFault::repeated:
      return format(
          "'%s' is given again for this record: only except may come more than "
          "once",
          clause.c_str());
    case ClauseFault::time_range:
      return format("'%s' is no time of day: 00:00 to 23:59, 24-hour, the end after the start",
                    clause.c_str());
    case ClauseFault::zero_times: return "'0 times' is never: give 1 or more";
    case ClauseFault::number_range:
      return format(
          "'%s' is out of range: every 1 to %d, 1 to %d times, for 1 to %d days, warn 1 to "
          "%d days",
          clause.c_str(), clause_every_max, clause_times_max, clause_span_max, clause_warn_max);
    case ClauseFault::none: break;
  }
  return "";
}

// The text is built from the record's date for start_not_on and from c.until for
// until_before_start, so pass the same record and clauses that clause_misfit() judged.
std::string misfit_text(ClauseMisfit misfit, const RecordLine& record, const Clauses& c) {
  switch (misfit) {
    case ClauseMisfit::not_a_reminder:
      return "clauses but 'warn' go with a reminder (R) only, not with a birthday or an event";
    case ClauseMisfit::every_unfit:
      return "'every N ...' steps a dated reminder in its repeat letter's unit: D days, W "
             "weeks, M months, Y years (a rule such as R05SUN+2 or F takes none)";
    case ClauseMisfit::on_unfit:
      return "'on' gives the weekdays of a dated reminder of every day or week (repeat letter "
             "D, W or F)";
    case ClauseMisfit::start_not_on:
      return format("the rule starts on a %s (%d %s %d), which is not among its 'on' days",
                    english_weekday(weekday(record.year, record.month, record.day)), record.day,
                    english_month(record.month), record.year);
    case ClauseMisfit::from_on_dated:
      return "'from' is for a rule without a date: this one starts on its date";
    case ClauseMisfit::times_without_start:
      return "'N times' counts from the rule's start: a rule without a date needs 'from'";
    case ClauseMisfit::until_and_times: return "a rule takes 'until' or 'N times', not both";
    case ClauseMisfit::until_before_start:
      return format("'until %s' is before the rule's start", iso_date(c.until).c_str());
    case ClauseMisfit::for_and_at: return "'for N days' and 'at' do not go together";
    case ClauseMisfit::year_before_one:
      return "clauses count the days from the year 1, and this rule starts before it";
    case ClauseMisfit::none: break;
  }
  return "";
}

}  // namespace zorv
