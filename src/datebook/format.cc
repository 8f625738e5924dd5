#include "datebook/format.h"

#include <cstdio>
#include <cstring>

#include "date/gregorian.h"
#include "platform/ascii.h"
#include "platform/utf8.h"

namespace zorv {

namespace {

// Bytes from offset to the end, none when the line is shorter.
size_t bytes_from(size_t length, size_t offset) { return length > offset ? length - offset : 0; }

int32_t field(const char* line, size_t length, size_t offset, size_t width) {
  const size_t left = bytes_from(length, offset);
  return field_to_int(line + offset, left < width ? left : width);
}

}  // namespace

EntryKind line_kind(char first) {
  switch (first) {
    case '!': return EntryKind::message;
    case 'B':
    case 'b': return EntryKind::birthday;
    case 'S':
    case 's': return EntryKind::event;
    default: return EntryKind::comment;
  }
}

bool read_record_line(const char* line, size_t length, RecordLine& record) {
  const EntryKind kind = length > 0 ? line_kind(line[0]) : EntryKind::comment;
  if (!is_record(kind)) return false;
  record.kind = kind;
  // The line feed belongs to the text when it stands in column 11 or later.
  record.feed_after_text = length > text_offset && line[length - 1] == '\n';
  const void* nul = memchr(line, '\0', length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  record.month = field(line, length, month_offset, date_field_width);
  record.day = field(line, length, day_offset, date_field_width);
  record.year = field(line, length, year_offset, year_field_width);
  record.hide_year = length > hide_year_offset && line[hide_year_offset] == hide_year_letter;
  const char* text = line + (length > text_offset ? text_offset : length);
  size_t text_length = bytes_from(length, text_offset);
  if (text_length > 0 && text[text_length - 1] == '\n') --text_length;
  const size_t room = record.feed_after_text ? record_text_max : entry_text_max;
  if (text_length > room) text_length = character_boundary(text, text_length, room);
  memcpy(record.text, text, text_length);
  record.text[text_length] = '\0';
  record.text_length = static_cast<uint8_t>(text_length);
  return true;
}

size_t write_record_line(const RecordLine& record, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';  // what a line that cannot be written leaves
  if (!is_record(record.kind) || !is_record_date(record.month, record.day)) return 0;
  if (record.year < record_year_min || record.year > record_year_max) return 0;
  const size_t text_length = record.text_length;
  if (text_length > record_text_max || text_offset + text_length + 1 > size) return 0;
  for (size_t i = 0; i < text_length; ++i) {
    const char c = record.text[i];
    if (c == '\0' || c == '\n' || c == '\r') return 0;
  }
  char head[text_offset + 1];
  const char flag = record.hide_year ? hide_year_letter : ' ';
  if (record.year == 0) {
    snprintf(head, sizeof head, "%c%02d%02d    %c", kind_letter(record.kind), record.month,
             record.day, flag);
  } else {
    snprintf(head, sizeof head, "%c%02d%02d%4d%c", kind_letter(record.kind), record.month,
             record.day, record.year, flag);
  }
  memcpy(buffer, head, text_offset);
  memcpy(buffer + text_offset, record.text, text_length);
  buffer[text_offset + text_length] = '\0';
  return text_offset + text_length;
}

size_t write_message_line(const char* text, size_t length, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  if (length > record_text_max || text_offset + length + 1 > size) return 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\0' || text[i] == '\n' || text[i] == '\r') return 0;
  }
  buffer[0] = '!';
  memset(buffer + 1, ' ', text_offset - 1);
  memcpy(buffer + text_offset, text, length);
  buffer[text_offset + length] = '\0';
  return text_offset + length;
}

bool set_record_text(RecordLine& record, const char* text, size_t length) {
  if (length > record_text_max) return false;
  memcpy(record.text, text, length);
  record.text[length] = '\0';
  record.text_length = static_cast<uint8_t>(length);
  return true;
}

bool same_record(const RecordLine& a, const RecordLine& b) {
  return a.kind == b.kind && a.month == b.month && a.day == b.day &&
         a.text_length == b.text_length && memcmp(a.text, b.text, a.text_length) == 0;
}

bool is_record_date(int32_t month, int32_t day) {
  return is_valid_date(2024, month, day) != 0;  // a leap year: every day there is
}

size_t message_text(const char* line, size_t length, const char*& text) {
  const void* nul = memchr(line, '\0', length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  text = line + (length > text_offset ? text_offset : length);
  return bytes_from(length, text_offset);
}

const char* month_suffix(int32_t month) {
  // Indexed 1 to 12.
  static const char* const suffixes[13] = {nullptr, "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul",   "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? suffixes[month] : nullptr;
}

}  // namespace zorv
