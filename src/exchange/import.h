// zorvbook import: birthdays and anniversaries from vCards, the events of
// iCalendar files, and the reminders of remind's and calendar's files, as
// datebook records.
#ifndef ZORV_EXCHANGE_IMPORT_H
#define ZORV_EXCHANGE_IMPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "book/outcome.h"
#include "book/record_lines.h"
#include "datebook/format.h"

namespace zorv {

/// An item of an input that gave no record, and why.
struct Skipped {
  std::string input;
  size_t line;
  std::string reason;
};

struct Imported {
  std::vector<BookRecord> records;
  std::vector<Skipped> skipped;
  /// What was imported but is worth a word: a time converted from a zone
  /// whose offset from the local one changes during the year.
  std::vector<Skipped> notes;
  Outcome outcome;  // failed when the input as a whole cannot be read
};

/// The kinds of file import reads.
enum class InputFormat { detect, vcard, icalendar, remind, calendar };

/// How to import.
struct ImportOptions {
  InputFormat from = InputFormat::detect;  // the kind of every input, or told by its content
  /// The folder the input is in: remind's DO and calendar's quoted
  /// #include look there first.
  std::string folder = ".";
  bool read_includes = true;  // false: an INCLUDE or #include is skipped, its file not read
  bool one_off = false;       // dated one-off events too
  // Today: a yearly series that ended before it is skipped. Year 0: none is.
  int32_t today_year = 0, today_month = 0, today_day = 0;
};

/// Reads an input: vCards or an iCalendar file, told apart by their first
/// BEGIN line, or a remind or a calendar file (what_text_file_is()),
/// whatever the name; as options.from says when it says.
Imported import_bytes(const std::string& bytes, const std::string& input,
                      const ImportOptions& options = ImportOptions());

/// The birthdays and anniversaries of vCards (import_vcard.cc).
void import_vcards(const std::string& bytes, const std::string& input, Imported& imported);

/// The yearly dates of an iCalendar file, and its one-off events when asked
/// (import_icalendar.cc).
void import_icalendar(const std::string& bytes, const std::string& input,
                      const ImportOptions& options, Imported& imported);

/// The kind of a file that is neither vCards nor iCalendar, by its first
/// line that says: remind's (a REM, OMIT, SET, INCLUDE ... line) or
/// calendar's (a date and a tab, an #include of calendar's own files, a
/// LANG= line); detect for neither.
InputFormat what_text_file_is(const std::string& bytes);

/// The reminders of a remind file (import_remind.cc), and of the files it
/// includes.
void import_remind(const std::string& bytes, const std::string& input, const ImportOptions& options,
                   Imported& imported);

/// The dated lines of a calendar file (import_calendar.cc), and of the
/// files it includes.
void import_calendar(const std::string& bytes, const std::string& input,
                     const ImportOptions& options, Imported& imported);

/// A text as a record holds it: in Unicode NFC, line breaks and tabs as
/// spaces, other control characters (C0, DEL, C1) and the characters that
/// are there without being seen (invisible_character_name()) left out, spaces at the ends
/// trimmed, cut to 81 bytes before any UTF-8 character the cut would split.
/// The text must be UTF-8.
std::string record_text(const std::string& text);

/// The records in the order a datebook lists them: by month, day and text;
/// a record the same as one before it (kind, month, day and text, and its
/// attribute lines) is left out. Sorted in place: a million records are not
/// copied.
std::vector<BookRecord> sorted_unique(std::vector<BookRecord> records);

/// True when a year, month and day is a date (any year's, for year 0).
bool date_exists(int32_t year, int32_t month, int32_t day);

}  // namespace zorv

#endif  // ZORV_EXCHANGE_IMPORT_H
