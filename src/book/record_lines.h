// Record lines as zorvbook makes them from what it imports, and their text.
#ifndef ZORV_BOOK_RECORD_LINES_H
#define ZORV_BOOK_RECORD_LINES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datebook/format.h"

namespace zorv {

/// A record of kind (birthday or event), month, day and year (0 for none),
/// whose text is cut to record_text_max bytes before a UTF-8 character the
/// cut would split.
RecordLine new_record(EntryKind kind, int32_t month, int32_t day, int32_t year,
                      std::string_view text);

/// The record's line as write_record_line() writes it, without its line
/// end; "" when it cannot be written.
std::string line_of(const RecordLine& record);

/// What makes two records one (same_record()): their kind and their day
/// (a birthday's or an event's month and day, a reminder's rule), and
/// their text; not a birthday's or an event's year.
std::string record_identity(const RecordLine& record);

/// A record's kind and its day alone: "B1026", "R05SUN+2  ".
std::string record_day(const RecordLine& record);

/// A record as zorvbook imports and writes it: its line, and the attribute
/// lines below it (datebook/clauses.h), each without its line end, as
/// clause_lines() writes them.
struct BookRecord : RecordLine {
  BookRecord() : RecordLine{} {}
  BookRecord(const RecordLine& record,
             std::vector<std::string> lines = {})  // NOLINT: a record is one
      : RecordLine(record), clauses(std::move(lines)) {}
  std::vector<std::string> clauses;
};

/// Its line as write_record_line() writes it, then its attribute lines, a
/// line feed after each but the last; "" when the record cannot be
/// written.
std::string lines_of(const BookRecord& record);

/// The same record, and the same attribute lines.
bool same_book_record(const BookRecord& a, const BookRecord& b);

/// The record's text.
inline std::string_view text_of(const RecordLine& record) {
  return std::string_view(record.text, record.text_length);
}

}  // namespace zorv

#endif  // ZORV_BOOK_RECORD_LINES_H
