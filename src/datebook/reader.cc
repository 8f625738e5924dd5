#include "datebook/reader.h"

#include <cstring>

#include "platform/text_reader.h"

namespace zorv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for a record (or comment) line whose columns 2 to 5 are four digits
// other than today's: it can be passed over without a closer look.
bool is_for_another_day(const char* line, size_t length, const char today[4]) {
  return line[0] != '!' && length >= dated_line_min && memcmp(line + month_offset, today, 4) != 0 &&
         is_digit(line[1]) && is_digit(line[2]) && is_digit(line[3]) && is_digit(line[4]);
}

}  // namespace

bool add_entry(const DatebookReading& reading, const char* line, size_t length) {
  const Record record = read_record(line, length);
  if (record.month != reading.date.month || record.day != reading.date.day) return false;
  if (reading.table.count >= entry_table_max) return false;
  DatebookEntry& entry = reading.table.entries[reading.table.count++];
  entry.year = record.year;
  entry.kind = line_kind(line[0]) == LineKind::birthday ? EntryKind::birthday : EntryKind::event;
  entry.hide_year = record.hide_year ? 1 : 0;
  entry_text(record, entry.text);
  return true;
}

void print_cannot_open(FILE* out, const char* path) { fprintf(out, "cannot open '%s'\n", path); }

void read_datebook_file(const DatebookReading& reading, const char* path, const char* shown_path) {
  TextReader reader;
  if (!reader.open(path)) {
    print_cannot_open(reading.out, shown_path);
    return;
  }
  const bool birthdays = (reading.settings.extra_flags & extra_birthdays) != 0;
  const bool events = (reading.settings.extra_flags & extra_events) != 0;
  // The shown month and day as a record writes them: "1026".
  const char today[4] = {static_cast<char>('0' + reading.date.month / 10),
                         static_cast<char>('0' + reading.date.month % 10),
                         static_cast<char>('0' + reading.date.day / 10),
                         static_cast<char>('0' + reading.date.day % 10)};
  const char* line;
  size_t length;
  while (reader.next_line(line, length)) {
    if (reading.table.count >= entry_table_max) break;  // the line just read is discarded
    if (is_for_another_day(line, length, today)) continue;
    switch (line_kind(line[0])) {
      case LineKind::message: {
        const char* text;
        const size_t text_length = message_text(line, length, text);
        fwrite(text, 1, text_length, reading.out);
        fputc('\n', reading.out);
        break;
      }
      case LineKind::birthday:
        if (birthdays) add_entry(reading, line, length);
        break;
      case LineKind::event:
        if (events) add_entry(reading, line, length);
        break;
      case LineKind::comment: break;
    }
  }
}

}  // namespace zorv
