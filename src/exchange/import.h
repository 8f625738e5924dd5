// zorvbook import: birthdays and anniversaries from vCards, and dates that
// come back every year from iCalendar files, as datebook records.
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

/// How to import.
struct ImportOptions {
  bool one_off = false;  // dated one-off events too
  // Today: a yearly series that ended before it is skipped. Year 0: none is.
  int32_t today_year = 0, today_month = 0, today_day = 0;
};

/// Reads an input: vCards or an iCalendar file, told apart by their first
/// BEGIN line, whatever the name.
Imported import_bytes(const std::string& bytes, const std::string& input,
                      const ImportOptions& options = ImportOptions());

/// The birthdays and anniversaries of vCards (import_vcard.cc).
void import_vcards(const std::string& bytes, const std::string& input, Imported& imported);

/// The yearly dates of an iCalendar file, and its one-off events when asked
/// (import_icalendar.cc).
void import_icalendar(const std::string& bytes, const std::string& input,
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
