#include "datebook/reader.h"

#include <cstring>

namespace zorv {

DayDigits day_digits(const ShownDate& date) {
  return DayDigits{
      {static_cast<char>('0' + date.month / 10), static_cast<char>('0' + date.month % 10),
       static_cast<char>('0' + date.day / 10), static_cast<char>('0' + date.day % 10)}};
}

bool next_piece_for_day(TextReader& reader, const DayDigits& day, const char*& piece,
                        size_t& length) {
  const uint32_t today = day.columns();
  for (;;) {
    reader.skip_whole_lines<dated_line_min>(
        [today](const char* line, size_t) { return is_dated_for_another_day(line, today); });
    if (!reader.next_line(piece, length)) return false;
    if (!is_for_another_day(piece, length, day)) return true;
  }
}

bool next_piece_for_day_by_pieces(TextReader& reader, const DayDigits& day, const char*& piece,
                                  size_t& length) {
  while (reader.next_line(piece, length)) {
    if (!is_for_another_day(piece, length, day)) return true;
  }
  return false;
}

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

void read_datebook_file(const DatebookReading& reading, const char* path, const char* shown_path,
                        int dir_fd) {
  TextReader reader;
  if (!reader.open(path, dir_fd)) {
    print_cannot_open(reading.out, shown_path);
    return;
  }
  const bool birthdays = (reading.settings.extra_flags & extra_birthdays) != 0;
  const bool events = (reading.settings.extra_flags & extra_events) != 0;
  const DayDigits day = day_digits(reading.date);
  const char* line;
  size_t length;
  while (next_piece_for_day(reader, day, line, length)) {
    // Once the table is full the file ends: the line just read is discarded
    // (and so are the lines for other days passed over before it).
    if (reading.table.count >= entry_table_max) break;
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
