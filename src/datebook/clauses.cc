/*
 * Reads and writes the attribute lines of a datebook: clauses after a '+', parted by semicolons,
 * and the warn directive line. each_clause() cuts a line at its semicolons and hands a Scan over
 * one clause at a time to a callback; read_clause() is the full parser, while the may_ functions
 * and warning_alone() pass smaller callbacks. Results gather in the caller's Clauses, where the
 * bits of given tell which other fields hold a value. clause_misfit() then judges those clauses
 * against the record they belong to, which the parser does not see. The writers build canonical
 * text through LineOut and return 0 when it cannot be written.
 */
#include "datebook/clauses.h"

#include <cstring>

#include "date/gregorian.h"
#include "datebook/format.h"
#include "platform/ascii.h"
#include "platform/format_text.h"

namespace zorv {

namespace {

// The weekdays as clauses write them, 0 = Sunday to 6.
constexpr char weekday_names[7][10] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
// Bit w stands for weekday w with Sunday as bit 0, so Monday to Friday are bits 1 to 5.
constexpr uint8_t weekdays_mask = 0x3E;  // Monday to Friday

// A cursor over one clause, [at, end) of the line.
struct Scan {
  const char* line;
  size_t at;
  size_t end;

  bool done() const { return at >= end; }
  // Gives NUL at the end of the clause, so callers can compare the next character without a bounds
  // check of their own.
  char peek() const { return at < end ? line[at] : '\0'; }
  void spaces() {
    while (at < end && line[at] == ' ') ++at;
  }
  // The word of letters here, in any case, as a whole word; moves past it.
  // The first letter that differs ends the look.
  bool word(const char* w, size_t most = ~size_t{0}) {
    // Most words looked for are not there: told by their first letter.
    if (at >= end || to_ascii_lower(line[at]) != to_ascii_lower(w[0])) return false;
    return word_from(w, most);
  }
  // The cursor moves only on a match, so callers can try several words in turn with ||. A letter
  // straight after the word refuses it: "day" does not match the start of "days", and "Sun" does
  // not match "Sund". With most set to 3 only the first three letters of w are compared, which is
  // how short weekday names are read.
  __attribute__((noinline)) bool word_from(const char* w, size_t most) {
    size_t n = 0;
    for (; n < most && w[n] != '\0'; ++n) {
      if (at + n >= end || to_ascii_lower(line[at + n]) != to_ascii_lower(w[n])) return false;
    }
    if (at + n < end && is_ascii_letter(line[at + n])) return false;
    at += n;
    return true;
  }
  // A space or more, then what follows.
  bool gap() {
    if (peek() != ' ') return false;
    spaces();
    return !done();
  }
  // Up to five digits.
  bool number(int32_t& value) {
    size_t n = 0;
    value = 0;
    // A sixth digit is taken in so that an overlong number can be told from a five-digit one;
    // stopping there keeps the value at 999999 or less, far from overflow. After a failure the
    // cursor stays past the digits read.
    while (at < end && is_ascii_digit(line[at]) && n < 6) {
      value = value * 10 + (line[at] - '0');
      ++at;
      ++n;
    }
    return n > 0 && n <= 5 && !(at < end && is_ascii_digit(line[at]));
  }
  // Takes the whole run of digits and hyphens first, so that a date with something stuck to it,
  // such as 2026-01-011, is refused by its length of 11. The cursor stays put when the date does
  // not read.
  bool date(int32_t& jdn) {
    size_t n = 0;
    while (at + n < end && (is_ascii_digit(line[at + n]) || line[at + n] == '-')) ++n;
    int32_t year, month, day;
    if (!read_iso_date(line + at, n, year, month, day)) return false;
    at += n;
    jdn = julian_day_number(year, month, day);
    return true;
  }
  // H:MM or HH:MM; false when it is not written so, and range set when it
  // is but is no time of day.
  bool clock(int32_t& minute, bool& range) {
    int32_t hour = 0, minutes = 0;
    size_t n = 0;
    while (at < end && is_ascii_digit(line[at]) && n < 3)
      hour = hour * 10 + (line[at++] - '0'), ++n;
    if (n == 0 || n > 2 || peek() != ':') return false;
    ++at;
    n = 0;
    while (at < end && is_ascii_digit(line[at]) && n < 3) {
      minutes = minutes * 10 + (line[at++] - '0');
      ++n;
    }
    if (n != 2) return false;
    // The flag is set but the read goes on, so that 25:00 followed by bad text is reported as
    // malformed and not as a time out of range. It is never cleared here, which lets one flag
    // serve both ends of a time span.
    if (hour > 23 || minutes > 59) range = true;
    // Minutes since midnight: 9:05 gives 545.
    minute = hour * 60 + minutes;
    return true;
  }
  int32_t weekday() {
    // The full name or exactly its first three letters will do; since a failed try leaves the
    // cursor alone, all seven days can be tried from the same place.
    for (int32_t w = 0; w < 7; ++w) {
      if (word(weekday_names[w]) || word(weekday_names[w], 3)) return w;
    }
    return -1;
  }
};

// The unit of every: its repeat letter, or 0.
char every_unit_of(Scan& scan) {
  static constexpr struct {
    const char* word;
    char unit;
  } units[] = {{"days", 'D'},   {"day", 'D'},   {"weeks", 'W'}, {"week", 'W'},
               {"months", 'M'}, {"month", 'M'}, {"years", 'Y'}, {"year", 'Y'}};
  // The order of the table does not matter, because word() takes whole words only.
  for (const auto& u : units) {
    if (scan.word(u.word)) return u.unit;
  }
  return 0;
}

// Reads one clause from scan into clauses; its fault, or none.
// " N days" (or "day") after the word warn.
bool read_warn_days(Scan& scan, int32_t& n) {
  return scan.gap() && scan.number(n) && scan.gap() && (scan.word("days") || scan.word("day"));
}

// The first digit or word picks the branch. Most branches check the wording to the end of the
// clause, then repetition, then the range of the value, so a clause with several faults reports
// them in that order. The bit in given is set before the range is checked: after "0 times" the bit
// stands but times was not written. A caller must therefore not use clauses after a fault.
ClauseFault read_clause(Scan& scan, Clauses& clauses, ExceptDays& excepts) {
  // The bits live in the caller's Clauses, so a repeat is also found across lines when the same
  // object is passed for them.
  const auto once = [&clauses](ClauseBit bit) {
    if (clauses.has(bit)) return false;
    clauses.given = static_cast<uint16_t>(clauses.given | bit);
    return true;
  };
  // Trailing spaces are allowed; anything else left in the clause makes it malformed.
  const auto ends = [&scan] {
    scan.spaces();
    return scan.done();
  };
  if (is_ascii_digit(scan.peek())) {
    int32_t n = 0;
    if (!scan.number(n) || !scan.gap() || !(scan.word("times") || scan.word("time")) || !ends()) {
      return ClauseFault::malformed;
    }
    if (!once(clause_times)) return ClauseFault::repeated;
    if (n == 0) return ClauseFault::zero_times;
    if (n > clause_times_max) return ClauseFault::number_range;
    clauses.times = n;
    return ClauseFault::none;
  }
  if (scan.word("at")) {
    // A stop of -1 means that no end was given, and it is stored as such; write_clock_time() then
    // writes the start alone.
    int32_t start = 0, stop = -1;
    bool range = false;
    if (!scan.gap() || !scan.clock(start, range)) return ClauseFault::malformed;
    scan.spaces();
    if (scan.peek() == '-') {
      ++scan.at;
      scan.spaces();
      if (!scan.clock(stop, range)) return ClauseFault::malformed;
    }
    if (!ends()) return ClauseFault::malformed;
    if (!once(clause_at)) return ClauseFault::repeated;
    // The end must lie later on the same day: 22:00-01:00 gives 1320 and 60 and is refused, as is
    // a span of no length.
    if (range || (stop >= 0 && stop <= start)) return ClauseFault::time_range;
    clauses.start_minute = static_cast<int16_t>(start);
    clauses.end_minute = static_cast<int16_t>(stop);
    return ClauseFault::none;
  }
  if (scan.word("from") || scan.word("until")) {
    // Either word may have matched, and the cursor is just past it, so its last letter tells
    // which: 'm' for from, 'l' for until.
    const bool from = to_ascii_lower(scan.line[scan.at - 1]) == 'm';
    int32_t jdn = 0;
    if (!scan.gap() || !scan.date(jdn) || !ends()) return ClauseFault::malformed;
    if (!once(from ? clause_from : clause_until)) return ClauseFault::repeated;
    (from ? clauses.from : clauses.until) = jdn;
    return ClauseFault::none;
  }
  if (scan.word("except")) {
    if (!scan.gap()) return ClauseFault::malformed;
    // Read whole before any day is handed on: a clause that does not read
    // names no day.
    const size_t first = scan.at;
    // The first pass only checks. A comma must be followed by another date, so a trailing comma is
    // malformed.
    for (;;) {
      int32_t jdn = 0;
      if (!scan.date(jdn)) return ClauseFault::malformed;
      scan.spaces();
      if (scan.done()) break;
      if (scan.peek() != ',') return ClauseFault::malformed;
      ++scan.at;
      scan.spaces();
    }
    // The second pass walks the same text again from the first date. It can ignore the result of
    // date() and step over the comma unchecked, because the first pass has proved both; a change
    // to the syntax must be made in the two loops alike.
    scan.at = first;
    for (;;) {
      int32_t jdn = 0;
      scan.date(jdn);
      excepts.add(jdn);
      scan.spaces();
      if (scan.done()) break;
      ++scan.at;
      scan.spaces();
    }
    // The bit is set without once(), so several except clauses are allowed and their days add up.
    clauses.given = static_cast<uint16_t>(clauses.given | clause_except);
    return ClauseFault::none;
  }
  if (scan.word("every")) {
    int32_t n = 0;
    if (!scan.gap() || !scan.number(n) || !scan.gap()) return ClauseFault::malformed;
    // The number is required even for one: "every 1 week" reads, "every week" does not.
    const char unit = every_unit_of(scan);
    if (unit == 0 || !ends()) return ClauseFault::malformed;
    if (!once(clause_every)) return ClauseFault::repeated;
    if (n < 1 || n > clause_every_max) return ClauseFault::number_range;
    clauses.every = n;
    clauses.every_unit = unit;
    return ClauseFault::none;
  }
  if (scan.word("on")) {
    if (!scan.gap()) return ClauseFault::malformed;
    uint8_t days = 0;
    // "weekdays" stands alone: after it a comma is left over and fails ends(), and inside a list
    // it is not a weekday name.
    if (scan.word("weekdays")) {
      days = weekdays_mask;
    } else {
      for (;;) {
        const int32_t w = scan.weekday();
        if (w < 0) return ClauseFault::malformed;
        // Monday and Wednesday give 0x02 | 0x08 = 0x0A. A day named twice sets the same bit and is
        // no fault.
        days = static_cast<uint8_t>(days | 1u << w);
        scan.spaces();
        if (scan.peek() != ',') break;
        ++scan.at;
        scan.spaces();
      }
    }
    if (!ends()) return ClauseFault::malformed;
    if (!once(clause_on)) return ClauseFault::repeated;
    clauses.on = days;
    return ClauseFault::none;
  }
  if (scan.word("for")) {
    int32_t n = 0;
    if (!scan.gap() || !scan.number(n) || !scan.gap() || !(scan.word("days") || scan.word("day")) ||
        !ends()) {
      return ClauseFault::malformed;
    }
    if (!once(clause_for)) return ClauseFault::repeated;
    if (n < 1 || n > clause_span_max) return ClauseFault::number_range;
    clauses.span = static_cast<int16_t>(n);
    return ClauseFault::none;
  }
  if (scan.word("warn")) {
    int32_t n = 0;
    if (!read_warn_days(scan, n) || !ends()) return ClauseFault::malformed;
    if (!once(clause_warn)) return ClauseFault::repeated;
    // A clause must warn at least one day ahead, whereas read_directive() also accepts 0.
    if (n < 1 || n > clause_warn_max) return ClauseFault::number_range;
    clauses.warn = static_cast<int16_t>(n);
    return ClauseFault::none;
  }
  if (scan.word("weekend")) {
    scan.spaces();
    if (scan.peek() != ':') return ClauseFault::malformed;
    ++scan.at;
    scan.spaces();
    static constexpr struct {
      const char* word;
      WeekendMove move;
    } moves[] = {{"before", WeekendMove::before},
                 {"after", WeekendMove::after},
                 {"nearest", WeekendMove::nearest},
                 {"skip", WeekendMove::skip}};
    // Here none means that no word of the table matched; it cannot be written in a clause.
    WeekendMove move = WeekendMove::none;
    for (const auto& m : moves) {
      if (scan.word(m.word)) {
        move = m.move;
        break;
      }
    }
    if (move == WeekendMove::none || !ends()) return ClauseFault::malformed;
    if (!once(clause_weekend)) return ClauseFault::repeated;
    clauses.weekend = move;
    return ClauseFault::none;
  }
  return ClauseFault::unknown;
}

// Appends text to a line being written; false when it does not fit.
struct LineOut {
  char* buffer;
  size_t size;
  size_t length = 0;
  bool fits = true;

  void add(const char* text, size_t n) {
    // The extra 1 keeps room for the terminating NUL. Once a piece has not fitted, later ones are
    // refused too, even short ones, so the text never has a gap in the middle; with a size of 0
    // the buffer is not touched.
    if (!fits || length + n + 1 > size) {
      fits = false;
      return;
    }
    memcpy(buffer + length, text, n);
    length += n;
    buffer[length] = '\0';
  }
  void add(const char* text) { add(text, strlen(text)); }
  // The jdn must have passed in_years(): the conversion needs year 1 or later, and four digits
  // hold no year above 9999.
  void date(int32_t jdn) {
    char text[16];
    int32_t year, month, day;
    civil_of_jdn(jdn, year, month, day);
    add(text, format_text(text, sizeof text, "%04i-%02i-%02i", year, month, day));
  }
  void number(int32_t n) {
    char text[16];
    add(text, format_text(text, sizeof text, "%i", n));
  }
  size_t done() const { return fits ? length : 0; }

  static void civil_of_jdn(int32_t jdn, int32_t& year, int32_t& month, int32_t& day) {
    // Turns the Julian Day Number into a day number that counts from 1: 2451545 - 1721426 + 1 =
    // 730120, which is 1 January 2000.
    const CivilDate date = date_of_day_number(jdn - jdn_of_day_one + 1);
    year = date.year;
    month = date.month;
    day = date.day;
  }
  static constexpr int32_t jdn_of_day_one = 1721426;  // 1 January of the year 1
};

// The years that read_iso_date() can read back, so a written date stays readable.
bool in_years(int32_t jdn) {
  return jdn >= julian_day_number(1, 1, 1) && jdn <= julian_day_number(9999, 12, 31);
}

}  // namespace

bool read_iso_date(const char* text, size_t length, int32_t& year, int32_t& month, int32_t& day) {
  // The length is tested first, so that the fixed positions below lie inside the text.
  if (length != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_ascii_digit(text[i])) return false;
  }
  year = field_to_int(text, 4);
  month = field_to_int(text + 5, 2);
  day = field_to_int(text + 8, 2);
  return year >= 1 && is_valid_date(year, month, day) != 0;
}

namespace {

// Each clause of an attribute line (its line feed included, up to a NUL),
// in turn: read(scan) with the scan at its first letter, until one gives a
// fault, which is returned with the columns of its clause. A line whose '+'
// no space follows, or with an empty clause, is a fault of its own.
template <class Read>
ClauseError each_clause(const char* line, size_t length, Read&& read) {
  // A NUL ends the line early, and one line feed is then dropped, so neither counts in the columns
  // of a fault.
  if (const void* nul = memchr(line, '\0', length)) {
    length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  }
  if (length > 0 && line[length - 1] == '\n') --length;
  // Columns count from 1 and the second is just past the clause: in "+ at 9:00; foo" the last
  // clause spans offsets 11 to 14 and is reported as 12 and 15.
  const auto error = [](ClauseFault fault, size_t from, size_t to) {
    return ClauseError{fault, static_cast<uint16_t>(from + 1), static_cast<uint16_t>(to + 1)};
  };
  // The first character is not looked at, so the caller must already know that this is an
  // attribute line. A lone '+' counts as having no space.
  if (length < 2 || line[1] != ' ') return error(ClauseFault::no_space, 0, length);
  size_t at = 2;
  for (;;) {
    const void* semicolon = memchr(line + at, ';', length - at);
    const size_t end = semicolon != nullptr
                           ? static_cast<size_t>(static_cast<const char*>(semicolon) - line)
                           : length;
    // The scan ends at the semicolon, so no read can run on into the next clause.
    Scan scan{line, at, end};
    scan.spaces();
    const size_t start = scan.at;
    // A semicolon at the end of the line leaves at equal to length, which gives an empty clause
    // and this fault.
    if (scan.done()) return error(ClauseFault::empty, start, end);
    // The callback itself must check that the clause was used up; text it leaves behind is not
    // noticed here.
    const ClauseFault fault = read(scan);
    if (fault != ClauseFault::none) return error(fault, start, end);
    if (end == length) return ClauseError{};
    at = end + 1;
  }
}

}  // namespace

ClauseError read_clause_line(const char* line, size_t length, Clauses& clauses,
                             ExceptDays& excepts) {
  // Clauses before a faulty one have already been stored, and their except days handed to excepts,
  // when the error is returned.
  return each_clause(line, length, [&](Scan& scan) { return read_clause(scan, clauses, excepts); });
}

namespace {

// True as soon as starts(scan) is true of a clause of the line; false for
// a line that does not read as clauses before one.
template <class Starts>
bool any_clause_starts(const char* line, size_t length, Starts&& starts) {
  bool found = false;
  // The clause found stops the look: its fault is only that.
  each_clause(line, length, [&](Scan& scan) {
    // Clauses that do not start as wanted are passed over without being parsed, and an empty one
    // ends the search.
    found = starts(scan);
    return found ? ClauseFault::unknown : ClauseFault::none;
  });
  return found;
}

}  // namespace

// Looks at first words alone, so true means no more than that such a clause may be there: "on"
// followed by nonsense also counts. A weekend clause counts only when moves_land is set.
bool may_add_days(const char* line, size_t length, bool moves_land) {
  return any_clause_starts(line, length, [moves_land](Scan& scan) {
    return scan.word("on") || scan.word("for") || scan.word("warn") ||
           (moves_land && scan.word("weekend"));
  });
}

int32_t warning_alone(const char* line, size_t length) {
  int32_t days = 0;
  const ClauseError error = each_clause(line, length, [&](Scan& scan) {
    int32_t n = 0;
    // A second clause finds days already set and fails, so "+ warn 3 days; at 9:00" gives 0, as
    // does any line that is not one well-formed warn clause in range.
    if (days != 0 || !scan.word("warn") || !read_warn_days(scan, n) ||
        (scan.spaces(), !scan.done()) || n < 1 || n > clause_warn_max) {
      return ClauseFault::unknown;
    }
    days = n;
    return ClauseFault::none;
  });
  return error ? 0 : days;
}

bool may_warn(const char* line, size_t length) {
  return any_clause_starts(line, length, [](Scan& scan) { return scan.word("warn"); });
}

// Returns the first misfit found, and the order of the tests matters, because later ones rely on
// what earlier ones have ruled out.
ClauseMisfit clause_misfit(const RecordLine& record, const Clauses& clauses) {
  if (clauses.given == 0) return ClauseMisfit::none;
  if (record.kind != EntryKind::reminder) {
    // Entries other than reminders can carry a warning and nothing else.
    return (clauses.given & ~clause_warn) == 0 ? ClauseMisfit::none : ClauseMisfit::not_a_reminder;
  }
  const ReminderRule& rule = record.rule;
  const bool dated = rule.form == RuleForm::dated;
  // A rule that is not dated gets repeat 0, which makes both every and on unfit for it.
  const char repeat = dated ? rule.repeat : 0;
  if (clauses.has(clause_every) &&
      (!(repeat == 'D' || repeat == 'W' || repeat == 'M' || repeat == 'Y') ||
       clauses.every_unit != repeat)) {
    return ClauseMisfit::every_unfit;
  }
  if (clauses.has(clause_on) && !(repeat == 'D' || repeat == 'W' || repeat == 'F')) {
    return ClauseMisfit::on_unfit;
  }
  if (dated && record.year < 1) return ClauseMisfit::year_before_one;
  // The tests above leave only dated records with a year of 1 or later here, so weekday() gets a
  // real date. The start must itself fall on one of the days named.
  if (clauses.has(clause_on) &&
      (clauses.on & 1u << weekday(record.year, record.month, record.day)) == 0) {
    return ClauseMisfit::start_not_on;
  }
  if (dated && clauses.has(clause_from)) return ClauseMisfit::from_on_dated;
  if (clauses.has(clause_times) && !dated && !clauses.has(clause_from)) {
    return ClauseMisfit::times_without_start;
  }
  if (clauses.has(clause_until) && clauses.has(clause_times)) return ClauseMisfit::until_and_times;
  if (clauses.has(clause_until)) {
    // A rule with neither a date nor a from clause has no start to compare with; until then stands
    // in for itself and the test passes. Ending on the start day is allowed.
    const int32_t start = dated ? julian_day_number(record.year, record.month, record.day)
                          : clauses.has(clause_from) ? clauses.from
                                                     : clauses.until;
    if (clauses.until < start) return ClauseMisfit::until_before_start;
  }
  if (clauses.has(clause_for) && clauses.has(clause_at)) return ClauseMisfit::for_and_at;
  return ClauseMisfit::none;
}

// The times are minutes since midnight and a negative end means none: 545 and -1 give "09:05".
size_t write_clock_time(int32_t start_minute, int32_t end_minute, char* buffer, size_t size) {
  if (end_minute < 0) {
    return format_text(buffer, size, "%02i:%02i", start_minute / 60, start_minute % 60);
  }
  return format_text(buffer, size, "%02i:%02i-%02i:%02i", start_minute / 60, start_minute % 60,
                     end_minute / 60, end_minute % 60);
}

// Writes the clauses in a fixed order, whatever order they were read in, and checks their values
// again, since they need not come from the parser. Except days are not held in Clauses and are
// left to write_except_line(), so clauses with nothing but that bit give 0. When 0 is returned the
// buffer may hold part of a line and must not be used.
size_t write_clause_line(const Clauses& clauses, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  LineOut out{buffer, size};
  bool any = false;
  const auto next = [&out, &any] {
    out.add(any ? "; " : "+ ");
    any = true;
  };
  if (clauses.has(clause_at)) {
    next();
    char time[16];
    out.add("at ");
    out.add(time, write_clock_time(clauses.start_minute, clauses.end_minute, time, sizeof time));
  }
  if (clauses.has(clause_from)) {
    if (!in_years(clauses.from)) return 0;
    next();
    out.add("from ");
    out.date(clauses.from);
  }
  if (clauses.has(clause_until)) {
    if (!in_years(clauses.until)) return 0;
    next();
    out.add("until ");
    out.date(clauses.until);
  }
  if (clauses.has(clause_times)) {
    if (clauses.times < 1 || clauses.times > clause_times_max) return 0;
    next();
    out.number(clauses.times);
    out.add(" times");
  }
  if (clauses.has(clause_every)) {
    const char* unit = clauses.every_unit == 'D'   ? "days"
                       : clauses.every_unit == 'W' ? "weeks"
                       : clauses.every_unit == 'M' ? "months"
                       : clauses.every_unit == 'Y' ? "years"
                                                   : nullptr;
    if (unit == nullptr || clauses.every < 1 || clauses.every > clause_every_max) return 0;
    next();
    out.add("every ");
    out.number(clauses.every);
    out.add(" ");
    out.add(unit);
  }
  if (clauses.has(clause_on)) {
    // An on clause without any day could not be read back.
    if ((clauses.on & 0x7F) == 0) return 0;
    next();
    out.add("on ");
    if (clauses.on == weekdays_mask) {
      out.add("weekdays");
    } else {
      bool first = true;
      // Monday first, as the weeks count.
      for (int32_t i = 1; i <= 7; ++i) {
        // Runs through 1 to 6 and then 0, which puts Sunday last.
        const int32_t w = i % 7;
        if ((clauses.on & 1u << w) == 0) continue;
        if (!first) out.add(", ");
        out.add(weekday_names[w], 3);
        first = false;
      }
    }
  }
  if (clauses.has(clause_for)) {
    if (clauses.span < 1 || clauses.span > clause_span_max) return 0;
    next();
    out.add("for ");
    out.number(clauses.span);
    out.add(clauses.span == 1 ? " day" : " days");
  }
  if (clauses.has(clause_weekend)) {
    // Indexed by the value of WeekendMove, so the order here has to follow that enumeration; the
    // null entry is never reached, as index 0 is refused first.
    static constexpr const char* moves[] = {nullptr, "before", "after", "nearest", "skip"};
    const auto index = static_cast<size_t>(clauses.weekend);
    if (index == 0 || index > 4) return 0;
    next();
    out.add("weekend: ");
    out.add(moves[index]);
  }
  if (clauses.has(clause_warn)) {
    if (clauses.warn < 1 || clauses.warn > clause_warn_max) return 0;
    next();
    out.add("warn ");
    out.number(clauses.warn);
    out.add(clauses.warn == 1 ? " day" : " days");
  }
  // The line has a limit of its own, which applies even when the buffer is larger.
  if (!any || out.length > clause_line_max) return 0;
  return out.done();
}

Directive read_directive(const char* line, size_t length) {
  Directive directive;
  if (const void* nul = memchr(line, '\0', length)) {
    length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  }
  if (length > 0 && line[length - 1] == '\n') --length;
  // A line that is no directive, or below one with a word other than warn, comes back as the
  // default Directive and not as a fault.
  if (length < 2 || line[0] != directive_letter || line[1] != ' ') return directive;
  Scan scan{line, 2, length};
  scan.spaces();
  const size_t start = scan.at;
  if (!scan.word("warn")) return directive;
  int32_t n = 0;
  const bool reads = read_warn_days(scan, n) && (scan.spaces(), scan.done());
  // Zero days is accepted here. A number of six digits or more fails in number() and so counts as
  // malformed, not as out of range.
  if (!reads || n > clause_warn_max) {
    directive.kind = DirectiveKind::fault;
    directive.error =
        ClauseError{reads ? ClauseFault::number_range : ClauseFault::malformed,
                    static_cast<uint16_t>(start + 1), static_cast<uint16_t>(length + 1)};
    return directive;
  }
  directive.kind = DirectiveKind::warn;
  directive.warn = static_cast<int16_t>(n);
  return directive;
}

size_t write_warn_directive(int32_t days, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  if (days < 0 || days > clause_warn_max) return 0;
  LineOut out{buffer, size};
  out.add("% warn ");
  out.number(days);
  out.add(days == 1 ? " day" : " days");
  return out.done();
}

// The days are written in the order given, with repeats kept. One day outside years 1 to 9999
// gives up the whole line, and so does a count of 0 or above except_line_days, so the caller has
// to split longer lists.
size_t write_except_line(const int32_t* jdns, size_t count, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  if (count == 0 || count > except_line_days) return 0;
  LineOut out{buffer, size};
  out.add("+ except ");
  for (size_t i = 0; i < count; ++i) {
    if (!in_years(jdns[i])) return 0;
    if (i > 0) out.add(", ");
    out.date(jdns[i]);
  }
  if (out.length > clause_line_max) return 0;
  return out.done();
}

}  // namespace zorv
