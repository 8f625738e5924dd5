// The datebook file format: the one definition that ZORV shows datebooks by
// and that zorvbook checks, lists and converts them by.
//
// A datebook is a text file, read as platform/text_reader.h delivers it: a
// carriage return and line feed arrive as one line feed, a UTF-8 byte-order
// mark at the start is skipped, and a line longer than text_piece_max
// characters arrives in pieces, each read as a line of its own. The first
// character of a line, in either case, gives its kind:
//
//   column 1      'B' birthday, 'S' event ("On this day"), '!' message shown
//                 on every run; any other character makes the line a comment
//   columns 2-3   month   columns 4-5  day   columns 6-9  year, each read as
//                 atoi reads it ("  52" is 52, " 926" a month of 9, blanks 0)
//   column 10     'C' (upper case only) hides the year
//   columns 11-   the text, its line feed included; a NUL byte ends it
//
// A message line uses only column 1 and the text. A record is shown on its
// month and day of every year; its year is never compared.
#ifndef ZORV_DATEBOOK_FORMAT_H
#define ZORV_DATEBOOK_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace zorv {

enum class EntryKind : int32_t {
  event = 2,
  birthday = 4,
};

enum class LineKind { message, birthday, event, comment };

/// The kind of a line with this first character.
LineKind line_kind(char first);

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

/// A record line's fields as ZORV reads them. The fields are read from the
/// line up to its first NUL; columns beyond that, or beyond a short line,
/// are empty (0, clear, no text).
struct Record {
  int32_t month;
  int32_t day;
  int32_t year;
  bool hide_year;
  const char* text;  // from column 11, up to the first NUL
  size_t text_length;
  bool feed_after_text;  // the line's line feed stands in column 11 or later
};

/// The fields of a piece of a line (from column 1, length bytes).
Record read_record(const char* line, size_t length);

/// The text an entry keeps, written to out (entry_text_max + 1 bytes) with
/// its terminator; returns its length. A text that ended in a line feed,
/// or whose line had one after a NUL, keeps one at its end; a longer text is
/// cut to make room, before a UTF-8 character the cut would split.
size_t entry_text(const Record& record, char* out);

/// Where to cut text (length bytes) to keep at most cut bytes: before the
/// well-formed UTF-8 character (a lead byte C2 to F4 and its continuation
/// bytes) that the cut would split, else at cut; a text that is not UTF-8
/// there is cut at cut.
size_t character_boundary(const char* text, size_t length, size_t cut);

/// True for a month and day that a record can hold: a day of the month in
/// some year, 29 February included (ZORV shows it in leap years).
bool is_record_date(int32_t month, int32_t day);

/// The longest text a record line can give (entry_text_max less the line
/// feed).
constexpr size_t record_text_max = entry_text_max - 1;

/// The years columns 6 to 9 can hold.
constexpr int32_t record_year_min = -999;
constexpr int32_t record_year_max = 9999;

/// Writes a record line without its line end: the kind letter, the month
/// and day, the year right-aligned in columns 6 to 9 (blank for 0), column
/// 10 ('C' when hide_year), then the text. Returns the length, or 0 when
/// the date or the year cannot be written or the line does not fit size
/// bytes and a terminator.
size_t write_record(char* buffer, size_t size, char kind, int32_t month, int32_t day, int32_t year,
                    bool hide_year, const char* text, size_t text_length);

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
