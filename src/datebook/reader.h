// Reading one datebook file for the shown day: its message lines are
// printed at once, and its birthdays and events of the day are kept.
#ifndef ZORV_DATEBOOK_READER_H
#define ZORV_DATEBOOK_READER_H

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "datebook/format.h"
#include "platform/text_reader.h"
#include "records/settings.h"
#include "records/shown_date.h"

namespace zorv {

/// The most entries one run keeps.
constexpr size_t entry_table_max = 200;

struct DatebookEntry {
  int32_t year;  // columns 6 to 9; 0 when blank
  EntryKind kind;
  uint8_t hide_year;              // 1 when column 10 is 'C'
  char text[entry_text_max + 1];  // from column 11, cut as entry_text() cuts it
};

/// The day's kept records, in the order they were read.
struct EntryTable {
  DatebookEntry entries[entry_table_max];
  size_t count = 0;
};

/// What reading the datebooks of a run needs to know of it.
struct DatebookReading {
  FILE* out;  // message lines and the cannot-open message go here
  const Settings& settings;
  const ShownDate& date;
  EntryTable& table;
};

/// Keeps a record whose month and day are those of the shown date. line is
/// a piece of a line from column 1, length bytes, whose first character is
/// a kind letter. Returns true when the record was kept; false when it does
/// not match or the table is full.
bool add_entry(const DatebookReading& reading, const char* line, size_t length);

/// Reads one datebook file: prints its message lines at once and keeps its
/// matching records (birthdays and events only while their feature is on).
/// path is opened, relative to the directory dir_fd unless absolute;
/// shown_path is how the "cannot open" message names it. Once the table is
/// full the file ends at the next line read.
void read_datebook_file(const DatebookReading& reading, const char* path, const char* shown_path,
                        int dir_fd = AT_FDCWD);

/// The shown month and day as a record writes them in columns 2 to 5: "1026".
struct DayDigits {
  char digits[4];

  /// The four bytes as they lie in memory, for comparing with a line's.
  uint32_t columns() const {
    uint32_t value;
    memcpy(&value, digits, 4);
    return value;
  }
};
DayDigits day_digits(const ShownDate& date);

/// True for a piece of a line of at least dated_line_min bytes that is a
/// record or a comment whose columns 2 to 5 are four digits other than
/// today's (DayDigits::columns()): it cannot matter that day.
inline bool is_dated_for_another_day(const char* line, uint32_t today) {
  uint32_t columns;
  memcpy(&columns, line + month_offset, 4);
  // Four digits when each byte less '0' is 0 to 9: adding 0x76 then leaves
  // every high bit clear. A byte below '0' borrows from the next one, but is
  // itself caught.
  const uint32_t x = columns - 0x30303030u;
  const bool digits = ((x | (x + 0x76767676u)) & 0x80808080u) == 0;
  return digits && columns != today && line[0] != '!';
}

/// The same for any piece of a line.
inline bool is_for_another_day(const char* line, size_t length, const DayDigits& day) {
  return length >= dated_line_min && is_dated_for_another_day(line, day.columns());
}
/// The next piece of the reader's file that could matter on the day: every
/// piece but those for another day. Whole lines for another day are passed
/// over in the reader's buffer, without a call or a copy each. Returns
/// false at the end of the file.
bool next_piece_for_day(TextReader& reader, const DayDigits& day, const char*& piece,
                        size_t& length);

/// next_piece_for_day() one piece at a time, by next_line() alone: the
/// reference that the fast way is tested against.
bool next_piece_for_day_by_pieces(TextReader& reader, const DayDigits& day, const char*& piece,
                                  size_t& length);

/// Writes "cannot open '<path>'" and a line feed.
void print_cannot_open(FILE* out, const char* path);

}  // namespace zorv

#endif  // ZORV_DATEBOOK_READER_H
