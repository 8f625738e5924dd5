#include "datebook/lists.h"

#include <cstring>

namespace zorv {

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
        fprintf(out, "In %4i ", entry.year);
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
