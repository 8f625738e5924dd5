// Reading datebook files: what a day shows of them, and their pieces for
// the tools that look at every line.
#ifndef ZORV_DATEBOOK_READER_H
#define ZORV_DATEBOOK_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "datebook/clauses.h"
#include "datebook/format.h"
#include "settings/settings.h"
#include "settings/shown_date.h"

namespace zorv {

/// The most entries one run keeps.
constexpr size_t entry_table_max = 200;

/// A kept record: its year, kind, hidden year and text as ZORV lists them.
using DatebookEntry = RecordLine;

/// A record of another day announced on the shown one by its warning: the
/// day it falls on, and how many days ahead that is.
struct ComingEntry {
  DatebookEntry record;  // with its showing on that day
  int32_t jdn;
  int32_t days_to_go;  // 1 to clause_warn_max
  int32_t warn_days;   // its warning, its own or its file's
};

/// The records announced on the day, in the order they were read: a table
/// of their own, so that they never take a place of the day's own.
struct ComingTable {
  ComingEntry entries[entry_table_max];
  size_t count = 0;
};

/// The day's kept records, in the order they were read, and those coming
/// up.
struct EntryTable {
  DatebookEntry entries[entry_table_max];
  size_t count = 0;
  ComingTable coming;
};

/// Where a piece of a line starts in its file: the physical line and the
/// column of its first byte, both from 1, and the offset of that byte in
/// the file as it is stored (before a carriage return and line feed became
/// one line feed); all 0 where reading passes over lines without counting
/// them.
struct Place {
  size_t line;
  size_t column;
  uint64_t offset;
};

/// What reading a datebook hands on, in the order of the file.
class DatebookSink {
 public:
  /// A message line's text (column 11 up to a NUL, its line feed included).
  virtual void message(const char* text, size_t length) = 0;
  /// A birthday, an event or a reminder.
  virtual void record(const RecordLine& record, Place place) = 0;
  /// An attribute line (datebook/clauses.h), whole with its line feed: its
  /// clauses are the record's handed on just before, when that came
  /// directly above it.
  virtual void clause_line(const char*, size_t, Place) {}
  /// A line that is neither a record nor an attribute line (a message, a
  /// comment), or the start of a file: the record before it has no more
  /// attribute lines, and one that follows belongs to nothing.
  virtual void plain_line() {}
  /// A file starts: no directive holds yet.
  virtual void file_start() {}
  /// A directive line that reads: the warning of the records below it (0
  /// for none), after plain_line().
  virtual void warn_directive(int32_t) {}
  /// True once nothing more is wanted: the file ends at the next line read.
  /// It ends at an attribute line only when wants_clause_lines() is false.
  virtual bool full() const { return false; }
  /// True while the attribute lines of the last record can change what is
  /// kept, even once it is full.
  virtual bool wants_clause_lines() const { return false; }
  /// False when no reminder is wanted: a reading for one day passes over
  /// their lines.
  virtual bool wants_reminders() const { return true; }
  /// False when no birthday, or no event, is kept: a reading for one day
  /// then counts none of them among those coming up.
  virtual bool wants_birthdays() const { return true; }
  virtual bool wants_events() const { return true; }

 protected:
  ~DatebookSink() = default;
};

/// A piece of a line as text-mode reading gives it, with where it starts.
class PieceSink {
 public:
  /// Returns false to stop reading.
  virtual bool piece(const char* piece, size_t length, Place place) = 0;

 protected:
  ~PieceSink() = default;
};

/// How reading one file went.
enum class ReadStatus : uint8_t {
  read,
  cannot_open,  // error says why
  not_regular,  // a directory, a FIFO, a device or a socket: never read
  read_error,   // a read failed part way (error says why): what came before was handed on
};

struct ReadOutcome {
  ReadStatus status;
  int error;          // an errno, for cannot_open and read_error
  uint8_t parts = 1;  // those a big file read for a day was cut into, read at once
};

/// The month and day on which a record is shown in a year, true when it is
/// shown in that year at all. A birthday of 29 February is shown on 28
/// February in a common year (by is_leap_year(), years B.C. included); an
/// event of 29 February only in leap years.
bool shown_in_year(const RecordLine& record, int32_t year, int32_t& month, int32_t& day);

/// The other month and day whose birthdays are shown on date too: 29
/// February on 28 February of a common year. False when there is none.
bool leap_birthdays_shown_on(const ShownDate& date, int32_t& month, int32_t& day);

/// What the rules of reminders are judged by on one day, worked out once
/// for a reading.
struct ReminderDay {
  bool wanted;  // reminders are kept at all: false, and none matters
  ShownDate date;
  int32_t month_length;
  int32_t easter[3];  // the JDN of Easter in the year before the date's, its own and the next;
                      // 0 for a year before 1583
};
ReminderDay reminder_day(const ShownDate& date, bool wanted);

/// True when a rule (and, for a dated one, its month, day and year) falls
/// on the day.
bool rule_falls_on(const ReminderRule& rule, int32_t month, int32_t day, int32_t year,
                   const ReminderDay& on);

/// True when a piece of an 'R' line can matter on the day: reminders are
/// wanted, and it holds a rule that falls on it (else it is a comment, or
/// a reminder of another day).
bool reminder_may_matter(const char* line, size_t length, const ReminderDay& on);

/// True when a reminder's rule falls on a day of the month (1 to 12) in some
/// year.
bool reminder_falls_in_month(const RecordLine& reminder, int32_t month);

/// True when a reminder's rule falls on the date.
bool reminder_falls_on(const RecordLine& reminder, const ShownDate& date);

/// True when the record is shown on the date: a birthday or an event on its
/// month and day (shown_in_year()), a reminder on the days of its rule.
bool is_shown_on(const RecordLine& record, const ShownDate& date);

/// Reads the datebook path into sink. With day, only the lines that can
/// matter on that day are read, and their places are not counted.
ReadOutcome read_datebook(const char* path, DatebookSink& sink, const ShownDate* day = nullptr);

/// Every piece of the file's lines, as ZORV reads them, with its place.
ReadOutcome read_pieces(const char* path, PieceSink& sink);

/// The same for bytes in memory.
void read_pieces(const char* bytes, size_t size, PieceSink& sink);

/// A PieceSink of a callable: bool visit(const char* piece, size_t length,
/// Place place).
template <class Visit>
class PieceVisitor final : public PieceSink {
 public:
  explicit PieceVisitor(Visit visit) : visit_(visit) {}
  bool piece(const char* piece, size_t length, Place place) override {
    return visit_(piece, length, place);
  }

 private:
  Visit visit_;
};

/// The except days that a reminder's showings on one day can depend on,
/// from a span and a move before it to ahead days after it (a warning, a
/// span and a move), as bits: what a reading for the day keeps of them,
/// without allocating.
template <int32_t ahead>
class ExceptsAround final : public ExceptDays {
 public:
  explicit ExceptsAround(int32_t jdn) : first_(jdn - clause_span_max - 2) {}
  void clear() { memset(bits_, 0, sizeof bits_); }
  void add(int32_t jdn) override {
    const int64_t i = int64_t{jdn} - first_;
    if (i >= 0 && i < days) bits_[i / 64] |= uint64_t{1} << (i % 64);
  }
  bool has(int32_t jdn) const override {
    const int64_t i = int64_t{jdn} - first_;
    return i >= 0 && i < days && (bits_[i / 64] >> (i % 64) & 1) != 0;
  }

 private:
  static constexpr int64_t days = clause_span_max + 2 + ahead + 1;
  int32_t first_;
  uint64_t bits_[(days + 63) / 64] = {};
};

/// The showings of the day itself: a move after it.
using DayExcepts = ExceptsAround<2>;
/// Those and every day a warning can announce: its showings' too.
using WarnedExcepts = ExceptsAround<clause_warn_max + clause_span_max + 2>;

/// The reading of one run: message lines printed at once, the day's
/// birthdays, events and reminders kept while their feature is on, and a
/// file that cannot be opened said on out. Messages, and files that cannot
/// be opened, are said while birthdays or events are on, as ZORV always
/// has; with reminders alone on, the datebooks are read for them only.
class DayReading : public DatebookSink {
 public:
  DayReading(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table)
      : out_(out), settings_(settings), date_(date), table_(table), excepts_(date.jdn) {}

  void message(const char* text, size_t length) override;
  void record(const RecordLine& record, Place place) override;
  void clause_line(const char* line, size_t length, Place place) override;
  void plain_line() override { open_ = false; }
  void file_start() override { directive_warn_ = 0; }
  void warn_directive(int32_t days) override { directive_warn_ = days; }
  bool full() const override { return table_.count >= entry_table_max; }
  bool wants_clause_lines() const override { return open_; }
  bool wants_reminders() const override { return (settings_.extra_flags & extra_reminders) != 0; }
  bool wants_birthdays() const override { return (settings_.extra_flags & extra_birthdays) != 0; }
  bool wants_events() const override { return (settings_.extra_flags & extra_events) != 0; }
  void cannot_open(const char* shown_path);

  /// True while messages (and files that cannot be opened) are said: while
  /// birthdays or events are on.
  bool says_messages() const;

  /// Keeps a record shown on the date, whatever its kind; false when it is
  /// not shown then or the table is full.
  bool keep(const RecordLine& record);

  const ShownDate& date() const { return date_; }

 private:
  // Keeps the open record as its clauses so far say, in place of what was
  // kept of it before, and announces it when its warning holds the day.
  void keep_open();
  // Announces the open record, when warned days before, on the first day
  // after the shown one that it falls on, if that is within the warning;
  // never when it is shown on the day itself. clauses null: as its
  // columns say.
  void announce_open(const Clauses* clauses, int32_t warn);

  FILE* out_;
  const Settings& settings_;
  const ShownDate& date_;
  EntryTable& table_;
  // The last record read, while attribute lines may follow it: what it
  // was kept as starts at table_.entries[open_first_], what was announced
  // of it at table_.coming.entries[open_coming_].
  bool open_ = false;
  bool open_fault_ = false;  // a clause that does not read: none counts
  size_t open_first_ = 0;
  size_t open_coming_ = 0;
  int32_t directive_warn_ = 0;  // what the last directive of the file gives
  RecordLine open_record_;
  Clauses open_clauses_;
  WarnedExcepts excepts_;
};

/// Reads one datebook file for the day: prints its message lines at once
/// and keeps its matching records. shown_path is how the "cannot open"
/// message names it. Once the table is full the file ends at the next line
/// read.
void read_datebook_file(DayReading& reading, const char* path, const char* shown_path);

/// Writes "cannot open '<path>'" and a line feed.
void print_cannot_open(FILE* out, const char* path);

}  // namespace zorv

#endif  // ZORV_DATEBOOK_READER_H
