#include "datebook/lists.h"

void print_entries(FILE* out, const EntryTable& table, EntryKind kind) {
  bool heading_done = false;
  for (size_t i = 0; i < table.count; ++i) {
    const DatebookEntry& entry = table.entries[i];
    if (entry.kind != kind) continue;
    if (!heading_done) {
      fputs(kind == EntryKind::birthday ? "\nHappy Birthday to...\n" : "\nOn this day...\n", out);
      heading_done = true;
    }
    if (entry.year != 0) {
      if (entry.hide_year) {
        fputs("        ", out);
      } else {
        fprintf(out, "In %4i ", entry.year);
      }
    }
    fputs(entry.text, out);  // ends in the line feed read from the file, if it had one
  }
}
