/*
 * Builds records from imported values and turns them back into lines and comparison keys.
 * line_of() is the base: record_day() cuts a reminder's rule from it, and lines_of() adds the
 * attribute lines below it.
 */
#include "book/record_lines.h"

#include <algorithm>
#include <cstdio>

#include "platform/utf8.h"

namespace zorv {

RecordLine new_record(EntryKind kind, int32_t month, int32_t day, int32_t year,
                      std::string_view text) {
  RecordLine record{};
  record.kind = kind;
  record.month = month;
  record.day = day;
  record.year = year;
  record.feed_after_text = true;
  const size_t length = character_boundary(text.data(), text.size(), record_text_max);
  set_record_text(record, text.data(), length);
  return record;
}

std::string record_day(const RecordLine& record) {
  // A reminder's rule fills the columns before text_offset, so it is cut from the written line,
  // trailing spaces included. Other kinds need only letter, month and day: 10 and 26 give "B1026".
  if (record.kind == EntryKind::reminder) {
    const std::string line = line_of(record);
    return line.substr(0, std::min(line.size(), text_offset));
  }
  char day[8];
  snprintf(day, sizeof day, "%c%02d%02d", kind_letter(record.kind), record.month, record.day);
  return day;
}

std::string record_identity(const RecordLine& record) {
  return record_day(record) + "|" + std::string(text_of(record));
}

std::string line_of(const RecordLine& record) {
  char line[record_line_max + 1];
  return std::string(line, write_record_line(record, line, sizeof line));
}

std::string lines_of(const BookRecord& record) {
  std::string lines = line_of(record);
  // Without its record line, the attribute lines would follow some other record, so they are
  // dropped too.
  if (lines.empty()) return lines;
  for (const std::string& clause : record.clauses) lines += "\n" + clause;
  return lines;
}

bool same_book_record(const BookRecord& a, const BookRecord& b) {
  return same_record(a, b) && a.clauses == b.clauses;
}

}  // namespace zorv
