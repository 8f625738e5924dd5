#include "datebook/lists.h"

#include <cstring>

namespace zorv {

namespace {

// "In %4i ": the year right-aligned in four columns (more for a longer one).
const char* year_prefix(int32_t year, char (&prefix)[16]) {
  char digits[12];
  size_t n = 0;
  uint32_t magnitude = year < 0 ? 0u - static_cast<uint32_t>(year) : static_cast<uint32_t>(year);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (year < 0) digits[n++] = '-';
  size_t at = 0;
  prefix[at++] = 'I';
  prefix[at++] = 'n';
  prefix[at++] = ' ';
  for (size_t pad = n; pad < 4; ++pad) prefix[at++] = ' ';
  while (n > 0) prefix[at++] = digits[--n];
  prefix[at++] = ' ';
  prefix[at] = '\0';
  return prefix;
}

}  // namespace

void print_entries(FILE* out, const EntryTable& table, EntryKind kind) {
  bool heading_done = false;
  for (size_t i = 0; i < table.count; ++i) {
    const DatebookEntry& entry = table.entries[i];
    if (entry.kind != kind) continue;
    if (!heading_done) {
      fputs(kind == EntryKind::birthday ? "\nHappy Birthday to...\n" : "\nOn this day...\n", out);
      heading_done = true;
    }
    const bool prefix = entry.year != 0;
    if (prefix) {
      if (entry.hide_year) {
        fputs("        ", out);
      } else {
        char in_year[16];
        fputs(year_prefix(entry.year, in_year), out);
      }
    }
    fwrite(entry.text, 1, entry.text_length, out);
    // The line feed read from the file ends the entry. One without it (the
    // last line of a file without one, a cut piece) must not run into the
    // next entry either, when it printed anything.
    if (entry.feed_after_text || prefix || entry.text_length > 0) fputc('\n', out);
  }
}

}  // namespace zorv
