// Datebook files: fixed-column text lines of birthdays, events ("On this
// day") and standing messages.
//
//   column 1      kind: 'B' birthday, 'S' event, '!' message (either case);
//                 any other first character makes the line a comment
//   columns 2-3   month      columns 4-5  day      columns 6-9  year
//   column 10     'C' (upper case only) hides the year
//   column 11-    the text, its line feed included
#ifndef ZORV_DATEBOOK_READER_H
#define ZORV_DATEBOOK_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "driver/settings.h"

enum class EntryKind : int32_t {
  event = 2,
  birthday = 4,
};

/// The longest entry text kept, its line feed included.
constexpr size_t entry_text_max = 82;

/// The most entries one run keeps.
constexpr size_t entry_table_max = 200;

struct DatebookEntry {
  int32_t year;                   // columns 6 to 9; 0 when blank
  EntryKind kind;
  uint8_t hide_year;              // 1 when column 10 is 'C'
  char text[entry_text_max + 1];  // from column 11
};

/// The day's kept records, in the order they were read.
struct EntryTable {
  DatebookEntry entries[entry_table_max];
  size_t count = 0;
};

/// What reading a datebook needs to know of the run.
struct DatebookRun {
  FILE* out;  // message lines and the cannot-open message go here
  const Settings& settings;
  const ShownDate& date;
  EntryTable& table;
};

/// Keeps a record whose month and day (the year is not compared) are those of
/// the shown date. kind_letter is the line's first character; record is the
/// rest of the line, from column 2, length bytes (a NUL ends it early). A
/// text longer than entry_text_max is cut, keeping its line feed. Returns
/// true when the record was kept; false when it does not match or the table
/// is full.
bool add_entry(const DatebookRun& run, char kind_letter, const char* record, size_t length);

/// Reads one datebook file: prints its message lines at once and keeps its
/// matching records (birthdays and events only while their feature is on).
/// path is opened; shown_path is how the "cannot open" message names it.
/// Once the table is full the file ends at the next line read.
void read_datebook_file(const DatebookRun& run, const char* path, const char* shown_path);

/// Writes "cannot open '<first><second>'" and a line feed.
void print_cannot_open(FILE* out, const char* first, const char* second);

#endif  // ZORV_DATEBOOK_READER_H
