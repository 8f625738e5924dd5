#include "datebook/format.h"

#include <cstdio>
#include <cstring>

#include "date/gregorian.h"
#include "platform/ascii.h"

namespace zorv {

namespace {

// Bytes from offset to the end, none when the line is shorter.
size_t bytes_from(size_t length, size_t offset) { return length > offset ? length - offset : 0; }

int32_t field(const char* line, size_t length, size_t offset, size_t width) {
  const size_t left = bytes_from(length, offset);
  return field_to_int(line + offset, left < width ? left : width);
}

bool is_continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Bytes in the UTF-8 sequence that lead byte c starts, or 0 for a byte that
// starts none.
size_t sequence_length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

size_t utf8_boundary(const unsigned char* text, size_t length, size_t cut) {
  for (size_t back = 1; back <= 3 && back <= cut; ++back) {
    const size_t start = cut - back;
    if (is_continuation(text[start])) continue;
    const size_t n = sequence_length(text[start]);
    if (n <= back || start + n > length) return cut;
    for (size_t i = start + 1; i < start + n; ++i) {
      if (!is_continuation(text[i])) return cut;
    }
    return start;
  }
  return cut;
}

}  // namespace

size_t character_boundary(const char* text, size_t length, size_t cut) {
  return cut >= length ? length
                       : utf8_boundary(reinterpret_cast<const unsigned char*>(text), length, cut);
}

size_t write_record(char* buffer, size_t size, char kind, int32_t month, int32_t day, int32_t year,
                    bool hide_year, const char* text, size_t text_length) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  if (year < record_year_min || year > record_year_max) return 0;
  char head[text_offset + 1];
  if (year == 0) {
    snprintf(head, sizeof head, "%c%02d%02d    %c", kind, month, day,
             hide_year ? hide_year_letter : ' ');
  } else {
    snprintf(head, sizeof head, "%c%02d%02d%4d%c", kind, month, day, year,
             hide_year ? hide_year_letter : ' ');
  }
  if (text_offset + text_length + 1 > size) return 0;
  memcpy(buffer, head, text_offset);
  memcpy(buffer + text_offset, text, text_length);
  buffer[text_offset + text_length] = '\0';
  return text_offset + text_length;
}

bool is_record_date(int32_t month, int32_t day) {
  return is_valid_date(2024, month, day) != 0;  // a leap year: every day there is
}

LineKind line_kind(char first) {
  switch (first) {
    case '!': return LineKind::message;
    case 'B':
    case 'b': return LineKind::birthday;
    case 'S':
    case 's': return LineKind::event;
    default: return LineKind::comment;
  }
}

Record read_record(const char* line, size_t length) {
  Record record;
  // The line feed belongs to the text when it stands in column 11 or later.
  record.feed_after_text = length > text_offset && line[length - 1] == '\n';
  const void* nul = memchr(line, '\0', length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  record.month = field(line, length, month_offset, date_field_width);
  record.day = field(line, length, day_offset, date_field_width);
  record.year = field(line, length, year_offset, year_field_width);
  record.hide_year = length > hide_year_offset && line[hide_year_offset] == hide_year_letter;
  record.text = line + (length > text_offset ? text_offset : length);
  record.text_length = bytes_from(length, text_offset);
  return record;
}

size_t entry_text(const Record& record, char* out) {
  size_t length = record.text_length;
  const bool ends_in_feed = length > 0 && record.text[length - 1] == '\n';
  // A text that has to be cut (too long, or ended by a NUL) keeps its line
  // feed, so that the entry still ends its line.
  const bool add_feed = record.feed_after_text && (!ends_in_feed || length > entry_text_max);
  if (ends_in_feed && add_feed) --length;
  const size_t room = add_feed ? entry_text_max - 1 : entry_text_max;
  if (length > room) {
    length = character_boundary(record.text, length, room);
  }
  memcpy(out, record.text, length);
  if (add_feed) out[length++] = '\n';
  out[length] = '\0';
  return length;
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
