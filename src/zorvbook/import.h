// zorvbook import: birthdays and anniversaries from vCards, and dates that
// come back every year from iCalendar files, as datebook records.
#ifndef ZORV_ZORVBOOK_IMPORT_H
#define ZORV_ZORVBOOK_IMPORT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zorv {

/// A datebook record to be written.
struct NewRecord {
  char kind;         // 'B' or 'S'
  int32_t month;     // 1 to 12
  int32_t day;       // a day of the month that exists (29 February included)
  int32_t year;      // 0 when unknown
  std::string text;  // UTF-8, one line, at most 81 bytes

  /// The record line, without its line end.
  std::string line() const;
};

/// An item of an input that gave no record, and why.
struct Skipped {
  std::string input;
  size_t line;
  std::string reason;
};

struct Imported {
  std::vector<NewRecord> records;
  std::vector<Skipped> skipped;
  std::string error;  // set when the input as a whole cannot be read
};

/// Reads a whole file, or standard input for "-"; false with what went
/// wrong in error.
bool read_input(const std::string& path, std::string& bytes, std::string& error);

/// Reads an input: vCards or an iCalendar file, told apart by their first
/// BEGIN line, whatever the name. Dated one-off events are imported only
/// when one_off is set.
Imported import_bytes(const std::string& bytes, const std::string& input, bool one_off);

/// A text as a record holds it: line breaks and tabs as spaces, other
/// control characters left out, spaces at the ends trimmed, cut to 81 bytes
/// before any UTF-8 character the cut would split.
std::string record_text(const std::string& text);

/// The records in the order a datebook lists them: by month, day and text;
/// a record the same as one before it (kind, month, day and text) is left
/// out.
std::vector<NewRecord> sorted_unique(std::vector<NewRecord> records);

struct MergeCount {
  size_t added = 0;
  size_t already_there = 0;
};

/// Adds the records that the datebook file does not hold yet (same kind,
/// month, day and text), after its lines, which stay as they are, in its
/// line ends. The file is written to a temporary file beside it and renamed
/// over it (its permissions kept; made when missing), so that it is never
/// left half-written. Returns "" or what went wrong (then the file is as it
/// was).
std::string merge_into(const std::string& path, const std::vector<NewRecord>& records,
                       MergeCount& count);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_IMPORT_H
