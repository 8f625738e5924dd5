// The datebook file format: the one definition that ZORV shows datebooks by
// and that zorvbook checks, lists, converts and writes them by.
//
// A datebook is a text file, read as platform/text_reader.h delivers it: a
// carriage return and line feed arrive as one line feed, a UTF-8 byte-order
// mark at the start is skipped, and a line longer than text_piece_max
// characters arrives in pieces, each read as a line of its own. The first
// character of a line, in either case, gives its kind:
//
//   column 1      'B' birthday, 'S' event ("On this day"), 'R' reminder (a
//                 day of a rule: see below), '!' message shown on every run;
//                 any other character makes the line a comment
//   columns 2-3   month   columns 4-5  day   columns 6-9  year, each read as
//                 atoi reads it ("  52" is 52, " 926" a month of 9, blanks 0)
//   column 10     'C' (upper case only) hides the year
//   columns 11-   the text, its line feed included; a NUL byte ends it
//
// A message line uses only column 1 and the text. A birthday or an event is
// shown on its month and day of every year; its year is never compared.
//
// A reminder's columns 2 to 9 hold its rule, left-aligned and filled with
// spaces, and column 10 the repeat letter of a dated rule (else a space);
// its text starts in column 11. The rules, strictly as written (rule
// letters in upper case; only the kind letter may be 'r'):
//
//   MMDDYYYY   once, on that date (the year right-aligned in columns 6 to
//              9, as a B line's, a minus sign for years B.C.); column 10 a
//              space, or W every week from it, F every second week, M every
//              month on its day (months without that day passed over), D
//              every day, Y every year on its day (29 February in leap
//              years only)
//   MMwwwSN    the Nth (S + and N 1 to 5) or Nth-last (S -) weekday www
//              (SUN MON TUE WED THU FRI SAT) of month MM, every year
//   **wwwSN    the same in every month
//   MMwww      every such weekday of month MM;  **www  every such weekday
//   **DD       day DD (01 to 31) of every month, passed over in months
//              without it;  **-1  the last day of every month
//   E          Easter Sunday (Gregorian, from 1583), E+N or E-N N days
//              (1 to 365) after or before it
//
// An 'R' line whose columns 2 to 10 hold none of these is a comment, as it
// always was ("Remember the milk").
//
// A line that starts with '+' holds clauses for the record above it
// (datebook/clauses.h): its time, its start and end, the days it leaves
// out, its step, its weekdays, its span and its weekend move; and two more
// repeat letters go with them: D every day and Y every year.
//
// read_record_line() and write_record_line() are the one reading and the
// one writing of a record line: everything that reads or writes one goes
// through them.
#ifndef ZORV_DATEBOOK_FORMAT_H
#define ZORV_DATEBOOK_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace zorv {

/// What a line is, by its first character. A kept record is a birthday (4)
/// or an event (2), the numbers ZORV has always given them, or a reminder
/// (8).
enum class EntryKind : int32_t {
  comment = 0,
  message = 1,
  event = 2,
  birthday = 4,
  reminder = 8,
};

/// The kind of a line with this first character; a line that starts with
/// 'R' is a reminder only when read_record_line() finds a rule in it, else
/// a comment.
EntryKind line_kind(char first);

/// True for a kind of line that the day's table keeps: a birthday, an
/// event or a reminder.
inline bool is_record(EntryKind kind) {
  return kind == EntryKind::birthday || kind == EntryKind::event || kind == EntryKind::reminder;
}

/// True for a birthday or an event: a record of one month and day.
inline bool is_dated_record(EntryKind kind) {
  return kind == EntryKind::birthday || kind == EntryKind::event;
}

/// The letter a record line of the kind starts with: 'B', 'S' or 'R'.
inline char kind_letter(EntryKind kind) {
  return kind == EntryKind::birthday ? 'B' : kind == EntryKind::reminder ? 'R' : 'S';
}

/// The forms of a reminder's rule.
enum class RuleForm : uint8_t {
  dated,         // MMDDYYYY and a repeat letter: the date in the record's fields
  nth_weekday,   // MMwwwSN, **wwwSN
  weekday,       // MMwww, **www
  day_of_month,  // **DD, **-1
  easter,        // E, E+N, E-N
};

/// A reminder's rule, as columns 2 to 10 write it.
struct ReminderRule {
  RuleForm form;
  char repeat;     // dated: ' ' once, 'W' weekly, 'F' every second week, 'M' monthly,
                   // 'D' daily, 'Y' yearly
  int8_t month;    // nth_weekday, weekday: 1 to 12, 0 for every month (**)
  int8_t weekday;  // nth_weekday, weekday: 0 = Sunday to 6
  int8_t nth;      // nth_weekday: 1 to 5, or -1 to -5 from the end of the month
  int8_t day;      // day_of_month: 1 to 31, or -1 for the last day
  int16_t offset;  // easter: days after Easter Sunday, -365 to 365
};

/// The width of a rule: columns 2 to 10.
constexpr size_t rule_width = 9;

// 0-based offsets of a record's fields in its line, and their widths.
constexpr size_t month_offset = 1;
constexpr size_t day_offset = 3;
constexpr size_t year_offset = 5;
constexpr size_t hide_year_offset = 9;
constexpr size_t text_offset = 10;
constexpr size_t date_field_width = 2;
constexpr size_t year_field_width = 4;

/// The letter that hides the year in column 10; only the upper case counts.
constexpr char hide_year_letter = 'C';

/// The longest entry text kept, its line feed included. ZORV has always
/// kept 82: a longer text is cut to 81 bytes and its line feed.
constexpr size_t entry_text_max = 82;

/// The longest text a record line can give that ends in a line feed, and so
/// the longest one written (entry_text_max less the line feed).
constexpr size_t record_text_max = entry_text_max - 1;

/// The longest record line written, without its line end.
constexpr size_t record_line_max = text_offset + record_text_max;

/// The years columns 6 to 9 can hold.
constexpr int32_t record_year_min = -999;
constexpr int32_t record_year_max = 9999;

/// How a reminder is shown on a day, as its clauses (datebook/clauses.h)
/// say: its time, and the day of its span.
struct Showing {
  bool timed;
  bool has_end;
  int16_t start_minute;  // after midnight, when timed
  int16_t end_minute;    // when it has an end
  int16_t span_day;      // 1 to span_days, or 0 for one that does not span
  int16_t span_days;
};

/// A showing without a time or a span: Showing{}.
constexpr Showing plain_showing{};

/// A birthday or event line, as ZORV reads it: the fields are read from the
/// line up to its first NUL; columns beyond that, or beyond a short line,
/// are empty (0, clear, no text). The kept record of a day is one of these.
///
/// It has no default values, so that a table of them costs nothing until it
/// is filled: RecordLine{} is an empty event of no date.
struct RecordLine {
  EntryKind kind;  // birthday, event or reminder
  int32_t month;
  int32_t day;
  int32_t year;  // 0 when blank, or when ZORV shows none
  bool hide_year;
  /// A reminder's rule; its dated forms' date is month, day and year (a
  /// reminder's hide_year is always clear).
  ReminderRule rule;
  /// The line's line feed stood in column 11 or later (after a NUL too):
  /// ZORV ends the entry's output line with it.
  bool feed_after_text;
  uint8_t text_length;
  /// From column 11, up to the first NUL, without the line feed, and cut as
  /// ZORV cuts it: to record_text_max bytes when the line had its line feed
  /// there, else to entry_text_max, never inside a UTF-8 character.
  char text[entry_text_max + 1];
  /// How it is shown on the day it is kept for: plain_showing as read.
  Showing showing;
};

/// Reads a piece of a line (from column 1, length bytes). Returns true, with
/// record filled in, for a birthday, an event or a reminder; false for a
/// message or a comment, an 'R' line without a rule among them (then
/// record is left as it was). A reminder's rule is read strictly, its
/// columns up to a NUL or the line feed; those beyond the line's end read
/// as spaces.
bool read_record_line(const char* line, size_t length, RecordLine& record);

/// Reads the rule of a piece of a line that starts with 'R' or 'r' (its
/// columns up to a NUL or its line feed, those beyond its end as spaces):
/// the rule and, for a dated one, its date. False, leaving them as they
/// were, when the columns hold no rule (the line is a comment).
bool read_reminder_rule(const char* line, size_t length, ReminderRule& rule, int32_t& month,
                        int32_t& day, int32_t& year);

/// Writes a record line without its line end, and a terminator: the kind
/// letter, the month and day, the year right-aligned in columns 6 to 9
/// (blank for 0), column 10 ('C' when hide_year, else a space), then the
/// text; for a reminder, 'R', its rule in columns 2 to 10, then the text. size should be
/// record_line_max + 1. Returns the length, or 0 when the record cannot be written so that ZORV
/// reads it back the same: a kind that is not a record, a date no year has, a year four columns
/// cannot hold, a text longer than record_text_max or holding a NUL, a
/// carriage return or a line feed, or a buffer too small; then buffer
/// holds "" (when size > 0).
size_t write_record_line(const RecordLine& record, char* buffer, size_t size);

/// Writes a message line without its line end: '!', columns 2 to 10 blank,
/// then the text, and a terminator. Returns the length, or 0 (and "") when
/// the text is longer than record_text_max or holds a NUL, a carriage
/// return or a line feed, or the buffer is too small.
size_t write_message_line(const char* text, size_t length, char* buffer, size_t size);

/// Sets the text of a record to length bytes; false, leaving it as it was,
/// when they are more than record_text_max.
bool set_record_text(RecordLine& record, const char* text, size_t length);

/// True when two records are one record: the same kind, month, day and
/// text (their years may differ); for reminders, the same rule (and date)
/// and text.
bool same_record(const RecordLine& a, const RecordLine& b);

/// True for a month and day that a record can hold: a day of the month in
/// some year, 29 February included.
bool is_record_date(int32_t month, int32_t day);

/// The text of a message line: from column 11 up to the first NUL. Its
/// length is 0 for a shorter line.
size_t message_text(const char* line, size_t length, const char*& text);

/// The shortest piece of a line in which the date columns 2 to 5 all lie.
constexpr size_t dated_line_min = day_offset + date_field_width;

/// The file suffixes of the three groups a library is read in, in order:
/// the user's own datebooks, the general ones, and those of one month.
constexpr const char* own_suffix = "own";
constexpr const char* all_suffix = "all";

/// "Jan" to "Dec" for months 1 to 12 (each month name's first three letters,
/// "Feb" from ZORV's "Febuary" too); null for any other number.
const char* month_suffix(int32_t month);

}  // namespace zorv

#endif  // ZORV_DATEBOOK_FORMAT_H
