#include "datebook/lists.h"

#include <cstring>

#include "date/gregorian.h"
#include "date/names.h"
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

int32_t kind_rank(EntryKind kind) {
  return kind == EntryKind::birthday ? 0 : kind == EntryKind::event ? 1 : 2;
}

// Years from a record's to the shown one, with no year 0 between them.
int32_t years_between(int32_t record_year, int32_t year) {
  return year - record_year - (record_year < 0 && year > 0 ? 1 : 0);
}

void print_coming_entry(FILE* out, const ComingEntry& coming) {
  char before[coming_before_max];
  char after[coming_after_max];
  fwrite(before, 1, write_coming_before(coming, before, sizeof before), out);
  fwrite(coming.record.text, 1, coming.record.text_length, out);
  fwrite(after, 1, write_coming_after(coming, after, sizeof after), out);
  fputc('\n', out);
}

}  // namespace

size_t write_coming_before(const ComingEntry& coming, char* buffer, size_t size) {
  const CivilDate date = date_of_day_number(coming.jdn - julian_day_number(1, 1, 1) + 1);
  size_t length = coming.days_to_go == 1 ? format_text(buffer, size, "Tomorrow, ")
                                         : format_text(buffer, size, "In %i days, ",
                                                       static_cast<int>(coming.days_to_go));
  length += format_text(buffer + length, size - length,
                        "%s, %s %i%s: ", english_weekday(weekday(date.year, date.month, date.day)),
                        english_month(date.month), date.day, ordinal_suffix(date.day));
  const Showing& showing = coming.record.showing;
  if (showing.timed) {
    length += write_clock_time(showing.start_minute, showing.has_end ? showing.end_minute : -1,
                               buffer + length, size - length);
    length += format_text(buffer + length, size - length, " ");
  }
  return length;
}

size_t write_coming_after(const ComingEntry& coming, char* buffer, size_t size) {
  const RecordLine& entry = coming.record;
  if (size > 0) buffer[0] = '\0';
  if (entry.year == 0 || entry.hide_year) return 0;
  const CivilDate date = date_of_day_number(coming.jdn - julian_day_number(1, 1, 1) + 1);
  if (entry.kind == EntryKind::birthday) {
    const int32_t age = years_between(entry.year, date.year);
    return age >= 0 ? format_text(buffer, size, " (%i)", age) : 0;
  }
  return entry.kind == EntryKind::event ? format_text(buffer, size, " (%i)", entry.year) : 0;
}

void order_coming(const ComingTable& coming, size_t* order) {
  // In date order, then birthdays, events and reminders, then as read.
  for (size_t i = 0; i < coming.count; ++i) {
    size_t at = i;
    const ComingEntry& entry = coming.entries[i];
    const auto later = [&entry](const ComingEntry& other) {
      return other.jdn > entry.jdn || (other.jdn == entry.jdn &&
                                       kind_rank(other.record.kind) > kind_rank(entry.record.kind));
    };
    while (at > 0 && later(coming.entries[order[at - 1]])) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = i;
  }
}

void print_coming(FILE* out, const ComingTable& coming) {
  if (coming.count == 0) return;
  size_t order[entry_table_max];
  order_coming(coming, order);
  fputs("\nComing up...\n", out);
  for (size_t i = 0; i < coming.count; ++i) print_coming_entry(out, coming.entries[order[i]]);
}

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
