#include "datebook/reader.h"

#include <cerrno>
#include <cstring>

#include "date/gregorian.h"
#include "datebook/day_pieces.h"
#include "platform/text_reader.h"

namespace zorv {

namespace {

// Hands one piece to the sink as the line it is.
void dispatch(const char* piece, size_t length, Place place, DatebookSink& sink) {
  switch (line_kind(piece[0])) {
    case EntryKind::message: {
      const char* text;
      const size_t text_length = message_text(piece, length, text);
      sink.message(text, text_length);
      break;
    }
    case EntryKind::birthday:
    case EntryKind::event:
    case EntryKind::reminder: {
      // A reminder without a rule is a comment.
      RecordLine record;
      if (read_record_line(piece, length, record)) sink.record(record, place);
      break;
    }
    case EntryKind::comment: break;
  }
}

// The place of the piece after one that starts at place, the reader now
// standing after it.
Place after(const char* piece, size_t length, Place place, const TextReader& reader) {
  return piece[length - 1] == '\n' ? Place{place.line + 1, 1, reader.offset()}
                                   : Place{place.line, place.column + length, reader.offset()};
}

ReadOutcome outcome_of(const TextReader& reader) {
  if (reader.not_regular()) return ReadOutcome{ReadStatus::not_regular, 0};
  return reader.error() != 0 ? ReadOutcome{ReadStatus::read_error, reader.error()}
                             : ReadOutcome{ReadStatus::read, 0};
}

ReadOutcome deliver(TextReader& reader, DatebookSink& sink, const ShownDate* day) {
  const char* piece;
  size_t length;
  if (day != nullptr) {
    const ReminderDay reminders = reminder_day(*day, sink.wants_reminders());
    DayDigits digits = day_digits(*day);
    digits.reminders = &reminders;
    while (next_piece_for_day(reader, digits, piece, length)) {
      // Once the sink is full the file ends: the line just read is discarded
      // (and so are the lines for other days passed over before it).
      if (sink.full()) break;
      dispatch(piece, length, Place{0, 0, 0}, sink);
    }
  } else {
    Place place{1, 1, reader.offset()};
    while (reader.next_line(piece, length)) {
      if (sink.full()) break;
      dispatch(piece, length, place, sink);
      place = after(piece, length, place, reader);
    }
  }
  return outcome_of(reader);
}

ReadOutcome open_reader(TextReader& reader, int dir_fd, const char* path,
                        TextReader::Check check = TextReader::Check::now) {
  switch (reader.open(path, dir_fd, check)) {
    case OpenStatus::opened: return ReadOutcome{ReadStatus::read, 0};
    case OpenStatus::cannot_open: return ReadOutcome{ReadStatus::cannot_open, errno};
    case OpenStatus::not_regular: break;
  }
  return ReadOutcome{ReadStatus::not_regular, 0};
}

void deliver_pieces(TextReader& reader, PieceSink& sink) {
  const char* piece;
  size_t length;
  Place place{1, 1, reader.offset()};
  while (reader.next_line(piece, length) && sink.piece(piece, length, place)) {
    place = after(piece, length, place, reader);
  }
}

// Bytes in memory as a TextReader source.
struct MemorySource {
  const char* bytes;
  size_t size;
  size_t at = 0;

  static ssize_t read(void* context, char* buffer, size_t size) {
    MemorySource& self = *static_cast<MemorySource*>(context);
    const size_t left = self.size - self.at;
    const size_t n = size < left ? size : left;
    memcpy(buffer, self.bytes + self.at, n);
    self.at += n;
    return static_cast<ssize_t>(n);
  }
};

}  // namespace

DayDigits day_digits(const ShownDate& date) {
  const uint32_t today = date_columns(date.month, date.day);
  int32_t month, day;
  return DayDigits{
      today, leap_birthdays_shown_on(date, month, day) ? date_columns(month, day) : today, nullptr};
}

uint32_t date_columns(int32_t month, int32_t day) {
  const char digits[4] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10),
                          static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10)};
  uint32_t columns;
  memcpy(&columns, digits, 4);
  return columns;
}

bool next_piece_for_day(TextReader& reader, const DayDigits& day, const char*& piece,
                        size_t& length) {
  for (;;) {
    // One comparison a line on the days that show only their own records:
    // the skip is the hot loop of a large datebook.
    // A reminder's line is judged only when the line is not for another
    // day already (so never on the way of the others).
    const ReminderDay* reminders = day.reminders;
    if (day.also == day.today) {
      reader.skip_whole_lines<dated_line_min>(
          [today = day.today, reminders](const char* line, size_t length) {
            return is_dated_for_another_day(line, DayDigits{today, today, nullptr}) ||
                   is_reminder_for_another_day(line, length, reminders);
          });
    } else {
      reader.skip_whole_lines<dated_line_min>([day](const char* line, size_t length) {
        return is_dated_for_another_day(line, day) ||
               is_reminder_for_another_day(line, length, day.reminders);
      });
    }
    if (!reader.next_line(piece, length)) return false;
    if (!is_for_another_day(piece, length, day)) return true;
  }
}

bool next_piece_for_day_by_pieces(TextReader& reader, const DayDigits& day, const char*& piece,
                                  size_t& length) {
  while (reader.next_line(piece, length)) {
    if (!is_for_another_day(piece, length, day)) return true;
  }
  return false;
}

// Not inlined: the reader's buffer (a block) stays out of the frames of its
// callers, which would otherwise hold everything else a block further down
// the stack, on pages of their own.
__attribute__((noinline)) ReadOutcome read_datebook_at(int dir_fd, const char* path,
                                                       DatebookSink& sink, const ShownDate* day,
                                                       bool listed_as_regular) {
  TextReader reader;
  const ReadOutcome opened =
      open_reader(reader, dir_fd, path,
                  listed_as_regular ? TextReader::Check::as_listed : TextReader::Check::now);
  if (opened.status != ReadStatus::read) return opened;
  const ReadOutcome read = deliver(reader, sink, day);
  reader.close();
  return read;
}

ReadOutcome read_datebook(const char* path, DatebookSink& sink, const ShownDate* day) {
  return read_datebook_at(AT_FDCWD, path, sink, day, false);
}

// The readers live on the stack, as ZORV's do (the core's rules,
// ARCHITECTURE.md).
ReadOutcome read_pieces(const char* path, PieceSink& sink) {
  TextReader reader;
  const ReadOutcome opened = open_reader(reader, AT_FDCWD, path);
  if (opened.status != ReadStatus::read) return opened;
  deliver_pieces(reader, sink);
  return outcome_of(reader);
}

void read_pieces(const char* bytes, size_t size, PieceSink& sink) {
  MemorySource source{bytes, size};
  TextReader reader;
  reader.open(MemorySource::read, &source);
  deliver_pieces(reader, sink);
}

namespace {

// A birthday of 29 February is kept on 28 February in a common year, as
// the address books keep it; an event of that day happened on it.
bool shows_leap_birthdays(int32_t year, int32_t month, int32_t day) {
  return month == 2 && day == 28 && !is_leap_year(year);
}

}  // namespace

bool leap_birthdays_shown_on(const ShownDate& date, int32_t& month, int32_t& day) {
  if (!shows_leap_birthdays(date.year, date.month, date.day)) return false;
  month = 2;
  day = 29;
  return true;
}

bool shown_in_year(const RecordLine& record, int32_t year, int32_t& month, int32_t& day) {
  month = record.month;
  day = record.day;
  if (record.kind == EntryKind::birthday && month == 2 && day == 29 &&
      shows_leap_birthdays(year, 2, 28)) {
    day = 28;
  }
  return is_valid_date(year, month, day) != 0;
}

ReminderDay reminder_day(const ShownDate& date, bool wanted) {
  ReminderDay on{wanted, date, month_length(date.year, date.month), {0, 0, 0}};
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t year = date.year - 1 + k;
    if (year < first_gregorian_easter) continue;
    int32_t month, day;
    easter_sunday(year, month, day);
    on.easter[k] = julian_day_number(year, month, day);
  }
  return on;
}

bool rule_falls_on(const ReminderRule& rule, int32_t month, int32_t day, int32_t year,
                   const ReminderDay& on) {
  const ShownDate& date = on.date;
  const bool in_month = rule.month == 0 || rule.month == date.month;
  switch (rule.form) {
    case RuleForm::dated: {
      if (rule.repeat == ' ') return date.day == day && date.month == month && date.year == year;
      const int32_t days = date.jdn - julian_day_number(year, month, day);
      if (days < 0) return false;
      switch (rule.repeat) {
        case 'W': return days % 7 == 0;
        case 'F': return days % 14 == 0;
        default: return date.day == day;  // M: months without that day are passed over
      }
    }
    case RuleForm::nth_weekday:
      if (!in_month || date.weekday != rule.weekday) return false;
      return rule.nth > 0 ? (date.day - 1) / 7 + 1 == rule.nth
                          : (on.month_length - date.day) / 7 + 1 == -rule.nth;
    case RuleForm::weekday: return in_month && date.weekday == rule.weekday;
    case RuleForm::day_of_month:
      return rule.day == -1 ? date.day == on.month_length : date.day == rule.day;
    case RuleForm::easter:
      // An offset of up to a year reaches from the Easter of the year before
      // or after.
      for (const int32_t easter : on.easter) {
        if (easter != 0 && easter + rule.offset == date.jdn) return true;
      }
      return false;
  }
  return false;
}

bool reminder_falls_on(const RecordLine& reminder, const ShownDate& date) {
  return rule_falls_on(reminder.rule, reminder.month, reminder.day, reminder.year,
                       reminder_day(date, true));
}

bool reminder_may_matter(const char* line, size_t length, const ReminderDay& on) {
  if (!on.wanted) return false;
  ReminderRule rule;
  int32_t month, day, year;
  return read_reminder_rule(line, length, rule, month, day, year) &&
         rule_falls_on(rule, month, day, year, on);
}

bool reminder_falls_in_month(const RecordLine& reminder, int32_t month) {
  const ReminderRule& rule = reminder.rule;
  switch (rule.form) {
    case RuleForm::dated:
      if (rule.repeat == ' ') return reminder.month == month;
      return rule.repeat != 'M' || reminder.day <= month_length(2024, month);
    case RuleForm::nth_weekday:
    case RuleForm::weekday: return rule.month == 0 || rule.month == month;
    case RuleForm::day_of_month: return rule.day == -1 || rule.day <= month_length(2024, month);
    case RuleForm::easter:
      // Easter moves over 35 days: four centuries of it show every day it
      // can fall on.
      for (int32_t year = 2000; year < 2400; ++year) {
        int32_t easter_month, easter_day;
        easter_sunday(year, easter_month, easter_day);
        const int32_t number = day_number(year, easter_month, easter_day) + rule.offset;
        if (date_of_day_number(number).month == month) return true;
      }
      return false;
  }
  return false;
}

bool is_shown_on(const RecordLine& record, const ShownDate& date) {
  if (record.kind == EntryKind::reminder) return reminder_falls_on(record, date);
  int32_t month, day;
  return shown_in_year(record, date.year, month, day) && month == date.month && day == date.day;
}

bool DayReading::says_messages() const {
  return (settings_.extra_flags & (extra_birthdays | extra_events)) != 0;
}

void DayReading::message(const char* text, size_t length) {
  if (!says_messages()) return;
  fwrite(text, 1, length, out_);
  fputc('\n', out_);
}

void DayReading::record(const RecordLine& record, Place) {
  const uint8_t feature = record.kind == EntryKind::birthday ? extra_birthdays
                          : record.kind == EntryKind::event  ? extra_events
                                                             : extra_reminders;
  if ((settings_.extra_flags & feature) != 0) keep(record);
}

bool DayReading::keep(const RecordLine& record) {
  if (full() || !is_shown_on(record, date_)) return false;
  table_.entries[table_.count++] = record;
  return true;
}

void DayReading::cannot_open(const char* shown_path) {
  if (says_messages()) print_cannot_open(out_, shown_path);
}

bool add_entry(DayReading& reading, const char* line, size_t length) {
  RecordLine record;
  return read_record_line(line, length, record) && reading.keep(record);
}

void print_cannot_open(FILE* out, const char* path) { fprintf(out, "cannot open '%s'\n", path); }

void read_datebook_file(DayReading& reading, const char* path, const char* shown_path) {
  const ReadOutcome outcome = read_datebook(path, reading, &reading.date());
  if (outcome.status == ReadStatus::cannot_open) reading.cannot_open(shown_path);
}

}  // namespace zorv
