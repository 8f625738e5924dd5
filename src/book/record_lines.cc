#include "book/record_lines.h"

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

std::string line_of(const RecordLine& record) {
  char line[record_line_max + 1];
  return std::string(line, write_record_line(record, line, sizeof line));
}

}  // namespace zorv
