#include "datebook/lists.h"

#include <cstring>

#include "datebook/clauses.h"
#include "platform/format_text.h"

namespace zorv {

namespace {

void print_entry(FILE* out, const DatebookEntry& entry, EntryKind kind) {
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
  const Showing& showing = entry.showing;
  if (showing.timed) {
    char time[16];
    const size_t length = write_clock_time(
        showing.start_minute, showing.has_end ? showing.end_minute : -1, time, sizeof time);
    fwrite(time, 1, length, out);
    fputc(' ', out);
  }
  fwrite(entry.text, 1, entry.text_length, out);
  if (showing.span_day > 0) {
    char day[32];
    fwrite(day, 1,
           format_text(day, sizeof day, " (day %i of %i)", showing.span_day, showing.span_days),
           out);
  }
  // The line feed read from the file ends the entry. One without it (the
  // last line of a file without one, a cut piece) must not run into the
  // next entry either, when it printed anything.
  if (entry.feed_after_text || prefix || entry.text_length > 0 || showing.timed ||
      showing.span_day > 0) {
    fputc('\n', out);
  }
}

}  // namespace

void print_entries(FILE* out, const EntryTable& table, EntryKind kind) {
  // The untimed entries in table order, then the timed ones in time order
  // (those of one time in table order).
  size_t timed[entry_table_max];
  size_t timed_count = 0;
  bool heading_done = false;
  const auto heading = [&] {
    if (heading_done) return;
    fputs(kind == EntryKind::birthday ? "\nHappy Birthday to...\n"
          : kind == EntryKind::event  ? "\nOn this day...\n"
                                      : "\nReminders...\n",
          out);
    heading_done = true;
  };
  for (size_t i = 0; i < table.count; ++i) {
    const DatebookEntry& entry = table.entries[i];
    if (entry.kind != kind) continue;
    if (entry.showing.timed) {
      // Insertion in time order, after those of the same time.
      size_t at = timed_count++;
      while (at > 0 &&
             table.entries[timed[at - 1]].showing.start_minute > entry.showing.start_minute) {
        timed[at] = timed[at - 1];
        --at;
      }
      timed[at] = i;
      continue;
    }
    heading();
    print_entry(out, entry, kind);
  }
  for (size_t i = 0; i < timed_count; ++i) {
    heading();
    print_entry(out, table.entries[timed[i]], kind);
  }
}

}  // namespace zorv
