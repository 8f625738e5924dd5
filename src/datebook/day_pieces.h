// The pieces of a datebook that can matter on one day, read fast: whole
// lines dated for another day are passed over in the reader's buffer. For
// the reading of datebooks (reader.cc, library.cc) and its tests; callers
// of the datebook code use reader.h.
#ifndef ZORV_DATEBOOK_DAY_PIECES_H
#define ZORV_DATEBOOK_DAY_PIECES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "datebook/clauses.h"
#include "datebook/format.h"
#include "datebook/reader.h"
#include "platform/text_reader.h"
#include "settings/shown_date.h"

namespace zorv {

/// The month and day a record writes in columns 2 to 5 ("1026"), as the
/// four bytes lie in memory, for comparing with a line's: the shown day's,
/// and a second day whose records can show on it too (the same day when
/// there is none).
struct DayDigits {
  uint32_t today;
  uint32_t also;
  /// The day's reminders, to pass over those of other days; null to hand
  /// on every reminder's line.
  const ReminderDay* reminders;
  /// The kinds the day's reading keeps, whose records coming up are
  /// counted.
  bool birthdays = true;
  bool events = true;
};
DayDigits day_digits(const ShownDate& date);

/// The four bytes of columns 2 to 5 of a record of that month and day.
uint32_t date_columns(int32_t month, int32_t day);

/// True for a piece of a line of at least dated_line_min bytes that is a
/// birthday, an event or a comment whose columns 2 to 5 are four digits
/// other than the day's: it cannot matter that day. (A reminder may fall on
/// any day, whatever its date; an attribute line counts for the record
/// above it.)
inline bool is_dated_for_another_day(const char* line, const DayDigits& day) {
  uint32_t columns;
  memcpy(&columns, line + month_offset, 4);
  // Four digits when each byte less '0' is 0 to 9: adding 0x76 then leaves
  // every high bit clear. A byte below '0' borrows from the next one, but is
  // itself caught.
  const uint32_t x = columns - 0x30303030u;
  const bool digits = ((x | (x + 0x76767676u)) & 0x80808080u) == 0;
  return digits && columns != day.today && columns != day.also && line[0] != '!' &&
         (line[0] | 0x20) != 'r' && line[0] != clause_line_letter;
}

/// A weekend move lands on a Monday or a Friday only.
inline bool moves_land_on(const ShownDate& date) { return date.weekday == 1 || date.weekday == 5; }

/// True for an attribute line below a line for another day (above) that
/// cannot bring it to the day: one without a warning below anything but a
/// reminder, or below a reminder when it cannot add days to its rule's.
/// False without reminders to judge by.
inline bool is_attribute_line_for_another_day(const char* above, const char* line, size_t length,
                                              const ReminderDay* reminders) {
  if (reminders == nullptr) return false;
  if ((above[0] | 0x20) != 'r') return !may_warn(line, length);
  return !reminders->wanted || !may_add_days(line, length, moves_land_on(reminders->date));
}

/// True for a piece of an 'R' line that cannot matter on the day: no
/// reminder is wanted, or its rule falls on another day, or it holds none
/// (a comment). False for every other line, and for every line without
/// reminders to judge by.
inline bool is_reminder_for_another_day(const char* line, size_t length,
                                        const ReminderDay* reminders) {
  return reminders != nullptr && (line[0] | 0x20) == 'r' &&
         !reminder_may_matter(line, length, *reminders);
}

/// The same for any piece of a line: one for another day, or a reminder's.
inline bool is_for_another_day(const char* line, size_t length, const DayDigits& day) {
  return length > 0 && ((length >= dated_line_min && is_dated_for_another_day(line, day)) ||
                        is_reminder_for_another_day(line, length, day.reminders));
}

/// The days from the shown one to the next on which a birthday of each
/// month and day is shown (29 February on the 28th in a common year), 1 to
/// 366; 0 for no such date.
struct DaysAhead {
  uint16_t days[13][32];
};
void make_days_ahead(const ShownDate& date, DaysAhead& ahead);

/// The days from the shown one to the next after it on which a birthday or
/// an event (kind) of a month and day is shown, as shown_in_year() says;
/// 0 for none within two years.
int32_t days_ahead(EntryKind kind, int32_t month, int32_t day, const ShownDate& date);

/// The month and day of columns 2 to 5 of a line, four digits; false for
/// none that a DaysAhead holds (a month above 12, a day above 31).
inline bool columns_month_day(const char* line, int32_t& month, int32_t& day) {
  month = (line[month_offset] - '0') * 10 + (line[month_offset + 1] - '0');
  day = (line[month_offset + 2] - '0') * 10 + (line[month_offset + 3] - '0');
  return month <= 12 && day <= 31;
}

/// True for a piece of a line that is_dated_for_another_day() passes over,
/// and whose month and day are more than warn days ahead: not even
/// announced on the day.
inline bool is_dated_beyond_warning(const char* line, const DayDigits& day, const DaysAhead& ahead,
                                    int32_t warn) {
  if (!is_dated_for_another_day(line, day)) return false;
  int32_t month, d;
  if (!columns_month_day(line, month, d)) return true;
  const int32_t days = ahead.days[month][d];
  return days == 0 || days > warn;
}

/// A line for another day with attribute lines below it, read whole before
/// any of it is handed on: its pieces, a length byte and the bytes each, and
/// how many of them were handed on.
struct DayGroup {
  static constexpr size_t room = 2048;  // a record and seven full attribute lines
  size_t used = 0;
  size_t at = 0;
  /// The warning of the last directive read (datebook/clauses.h): while it
  /// holds, the records within it may be announced, and are not passed
  /// over, until as many are as one run keeps (entry_table_max).
  int32_t warn = 0;
  size_t announced = 0;  // records handed on as coming up
  bool ahead_made = false;
  DaysAhead ahead;  // once a warning is read
  unsigned char bytes[room];
};

/// The next piece of the reader's file that could matter on the day: every
/// piece but those for another day. Whole lines for another day are passed
/// over in the reader's buffer, without a call or a copy each, and so are
/// the attribute lines below them that cannot bring them to the day. A line
/// for another day that other attribute lines follow is read with them,
/// into group, and passed over with them when it cannot show on the day (a
/// reminder whose clauses do not bring it there, a birthday, an event, a
/// comment); else its pieces are handed on in turn. Returns false at the end of the
/// file. group holds what is still to be handed on between calls: one
/// group for one reading.
bool next_piece_for_day(TextStream& reader, const DayDigits& day, DayGroup& group,
                        const char*& piece, size_t& length);

/// next_piece_for_day() one piece at a time, by next_line() alone: the
/// reference that the fast way is tested against.
bool next_piece_for_day_by_pieces(TextStream& reader, const DayDigits& day, DayGroup& group,
                                  const char*& piece, size_t& length);

/// True when a line for another day, with the attribute lines below it, can
/// show on the day: a reminder that its clauses bring there. The group's
/// pieces, the line first.
bool group_can_show(const DayGroup& group, const DayDigits& day);

/// True when a reminder, with the attribute lines below it (as a group
/// holds them: a length byte and the bytes each), is shown on the day: as
/// its clauses say, or as its columns say when they do not all read or
/// fit, or the day is before the year 1. day is the shown day's. warns,
/// when given, is set when the clauses are used and hold a warning, which
/// may announce the reminder on the day.
bool shown_with_clauses(const RecordLine& reminder, const unsigned char* lines, size_t size,
                        const ReminderDay& day, bool* warns = nullptr);

/// Hands one piece of a line to the sink as the line it is: a message's
/// text, a record read from it, nothing for a comment.
void hand_on_piece(const char* piece, size_t length, Place place, DatebookSink& sink);

/// Reads the datebook path, relative to the directory dir_fd unless
/// absolute, into sink: every piece when day is null, else only those that
/// can matter on it. listed_as_regular takes the word of a directory
/// listing that it is a regular file (TextReader::Check::as_listed).
ReadOutcome read_datebook_at(int dir_fd, const char* path, DatebookSink& sink, const ShownDate* day,
                             bool listed_as_regular);

/// The same for a file a listing says is regular, opened and read ahead
/// (start_reading()): what read_datebook_at() would have read of it.
ReadOutcome read_datebook_started(FileStart& start, DatebookSink& sink, const ShownDate* day);

/// How read_datebook_at() cuts a big file read for a day into parts read
/// at once, on processors of their own: a file of from bytes or more (3 MiB
/// unless a test asks for less) into parts of at least part_size bytes (1
/// MiB), at most most of them (4, at most max_parts), and no more than the
/// processors it may run on.
constexpr unsigned max_parts = 4;
struct PartRule {
  uint64_t from;
  uint64_t part_size;
  unsigned most;
};

/// Makes read_datebook_at() cut files so from now on; returns the rule it
/// had. Not while a reading is under way.
PartRule read_in_parts(PartRule rule);

}  // namespace zorv

#endif  // ZORV_DATEBOOK_DAY_PIECES_H
