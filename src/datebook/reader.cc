#include "datebook/reader.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/text_reader.h"

namespace {

// The length of the line up to its first NUL: past that the line has no text.
size_t visible_length(const char* line, size_t length) {
  const void* nul = memchr(line, '\0', length);
  return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - line) : length;
}

// Bytes from offset to the end of the line, none when the line is shorter.
size_t bytes_from(size_t length, size_t offset) { return length > offset ? length - offset : 0; }

// The width of a field at offset, shortened where the line ends.
size_t field_length(size_t length, size_t offset, size_t width) {
  const size_t left = bytes_from(length, offset);
  return left < width ? left : width;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for a record (or comment) line whose columns 2 to 5 are four digits
// other than today's: it can be passed over without a closer look.
bool is_for_another_day(const char* line, size_t length, const char today[4]) {
  return line[0] != '!' && length >= 5 && memcmp(line + 1, today, 4) != 0 && is_digit(line[1]) &&
         is_digit(line[2]) && is_digit(line[3]) && is_digit(line[4]);
}

// A month or day field: two digits on the fast path, atoi's rules otherwise.
int32_t date_field(const char* field, size_t length) {
  if (length == 2 && is_digit(field[0]) && is_digit(field[1])) {
    return (field[0] - '0') * 10 + (field[1] - '0');
  }
  return field_to_int(field, length);
}

}  // namespace

bool add_entry(const DatebookRun& run, char kind_letter, const char* record, size_t length) {
  // record starts at column 2: month at offsets 0-1, day 2-3, year 4-7,
  // hide-year flag 8, text from 9.
  // Most records are for other days: the month and day are tested first on
  // the bytes as they are. A NUL ends a number as any other byte does, so
  // the month is the same either way; a NUL inside the month field leaves
  // the day field empty, which the second test of the day catches.
  if (date_field(record, field_length(length, 0, 2)) != run.date.month) return false;
  if (date_field(record + 2, field_length(length, 2, 2)) != run.date.day) return false;
  // The line feed belongs to the text when it stands at column 11 or later.
  const bool text_had_feed = length > 9 && record[length - 1] == '\n';
  length = visible_length(record, length);
  if (date_field(record + 2, field_length(length, 2, 2)) != run.date.day) return false;
  if (run.table.count >= entry_table_max) return false;

  DatebookEntry& entry = run.table.entries[run.table.count++];
  entry.year = field_to_int(record + 4, field_length(length, 4, 4));
  entry.kind = to_ascii_upper(kind_letter) == 'B' ? EntryKind::birthday : EntryKind::event;
  entry.hide_year = length > 8 && record[8] == 'C' ? 1 : 0;

  size_t text_length = bytes_from(length, 9);
  const char* text = record + 9;
  const bool text_has_feed = text_length > 0 && text[text_length - 1] == '\n';
  // A text that had to be cut (too long, or ended by a NUL) keeps its line
  // feed, so the next entry still starts on a line of its own.
  const bool keep_feed = text_had_feed && (!text_has_feed || text_length > entry_text_max);
  if (text_has_feed && keep_feed) --text_length;
  const size_t room = keep_feed ? entry_text_max - 1 : entry_text_max;
  if (text_length > room) text_length = room;
  memcpy(entry.text, text, text_length);
  if (keep_feed) entry.text[text_length++] = '\n';
  entry.text[text_length] = '\0';
  return true;
}

void print_cannot_open(FILE* out, const char* first, const char* second) {
  fprintf(out, "cannot open '%s%s'\n", first, second);
}

void read_datebook_file(const DatebookRun& run, const char* path, const char* shown_path) {
  TextReader reader;
  if (!reader.open(path)) {
    print_cannot_open(run.out, shown_path, "");
    return;
  }
  const bool birthdays = (run.settings.extra_flags & extra_birthdays) != 0;
  const bool events = (run.settings.extra_flags & extra_events) != 0;
  // The shown month and day as a record writes them: "1026".
  const char today[4] = {static_cast<char>('0' + run.date.month / 10),
                         static_cast<char>('0' + run.date.month % 10),
                         static_cast<char>('0' + run.date.day / 10),
                         static_cast<char>('0' + run.date.day % 10)};
  const char* line;
  size_t length;
  while (reader.next_line(line, length)) {
    if (run.table.count >= entry_table_max) break;  // the line just read is discarded
    if (is_for_another_day(line, length, today)) continue;
    switch (line[0]) {
      case '!': {
        const size_t text = visible_length(line, length);
        if (text > 10) fwrite(line + 10, 1, text - 10, run.out);
        fputc('\n', run.out);
        break;
      }
      case 'B':
      case 'b':
        if (birthdays) add_entry(run, line[0], line + 1, length - 1);
        break;
      case 'S':
      case 's':
        if (events) add_entry(run, line[0], line + 1, length - 1);
        break;
      default:
        break;  // a comment
    }
  }
}
