#include "datebook/lists.h"

#include <cstring>

#include "platform/format_text.h"

namespace zorv {

void print_entries(FILE* out, const EntryTable& table, EntryKind kind) {
  bool heading_done = false;
  for (size_t i = 0; i < table.count; ++i) {
    const DatebookEntry& entry = table.entries[i];
    if (entry.kind != kind) continue;
    if (!heading_done) {
      fputs(kind == EntryKind::birthday ? "\nHappy Birthday to...\n"
            : kind == EntryKind::event  ? "\nOn this day...\n"
                                        : "\nReminders...\n",
            out);
      heading_done = true;
    }
    // A reminder's text alone: its year, if it has one, is when it starts.
    const bool prefix = entry.year != 0 && kind != EntryKind::reminder;
    if (prefix) {
      if (entry.hide_year) {
        fputs("        ", out);
      } else {
        char in_year[16];  // the year right-aligned in four columns, more for a longer one
        format_text(in_year, sizeof in_year, "In %4i ", entry.year);
        fputs(in_year, out);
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
