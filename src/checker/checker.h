// zorvbook check: every problem of the datebooks that ZORV would read, or
// would silently not read, as diagnostics.
//
// An error is a line that ZORV will not show as its writer meant: on no
// day, or with its year or text garbled (a year one column late), or a line
// that ZORV reads as something else than one line (a carriage return
// alone, a NUL byte, more than 254 characters). A line that ZORV shows as
// meant, however it is written, is never an error; where it is risky it is
// a warning that says what ZORV will show.
#ifndef ZORV_CHECKER_CHECKER_H
#define ZORV_CHECKER_CHECKER_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "book/diagnostics.h"
#include "datebook/format.h"
#include "datebook/reader.h"

namespace zorv {

/// What check knows of the day it runs on.
struct CheckContext {
  int32_t this_year = 0;                   // a record's year after it is said; 0 says none
  int32_t today_month = 0, today_day = 0;  // with this_year, today: a reminder before it is said
};

/// A record of a datebook as the library rules count it.
struct DatedRecord {
  RecordLine record;
  size_t line;
  size_t column;  // of the piece the record is: 1 but after the 254th character of a line
};

/// What checking one datebook found, for the rules across the library.
struct FileFacts {
  std::string file;
  int32_t month = 0;  // of the file's month suffix, 0 for none
  std::vector<DatedRecord> records;
};

/// Checks the lines of the datebook path, whose month suffix is file_month
/// (0 for none), and notes its records in facts. Returns how reading went;
/// the caller says a file that could not be read.
ReadOutcome check_datebook_file(const std::string& path, int32_t file_month,
                                const CheckContext& context, Diagnostics& diagnostics,
                                FileFacts& facts);

/// The same for bytes in memory, named file in the diagnostics.
void check_datebook_bytes(const std::string& bytes, const std::string& file, int32_t file_month,
                          const CheckContext& context, Diagnostics& diagnostics);

/// The line of the first record of a file's first 64 KiB (a kind letter and
/// four digits at the start of a line), or 0 when it has none or cannot
/// be read: how a file that ZORV never reads is told from one that holds
/// no datebook.
size_t first_record_line(const std::string& path);

/// More than entry_table_max entries on one day, counted in ZORV's order of
/// reading: the own and all datebooks first, then the month files.
void check_days(std::span<const FileFacts> files, Diagnostics& diagnostics);

/// A record that is another's again (the same kind, month, day and text,
/// whatever their years), anywhere among a library's files: ZORV lists
/// both. Each
/// is said where it comes again, naming where it first is, in ZORV's order
/// of reading (the own and all datebooks, then the month files).
void check_duplicates(std::span<const FileFacts> files, Diagnostics& diagnostics);

/// Checks each path: a library directory (every datebook ZORV would read
/// there in any month, and the files and folders it never reads) or a
/// datebook file (with what a library says of its name, when ZORV would
/// never read it). Duplicates are looked for in each library, and in each
/// file given alone.
Diagnostics check_paths(const std::vector<std::string>& paths, const CheckContext& context);

}  // namespace zorv

#endif  // ZORV_CHECKER_CHECKER_H
