// Fuzzes the datebook reader: the input's bytes are a datebook file, read
// on a date and with switches taken from its first two bytes; birthdays,
// events and reminders are kept and listed.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "datebook/lists.h"
#include "datebook/reader.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FILE* const sink = fopen("/dev/null", "w");
  static EntryTable table;
  const int fd = memfd_create("datebook", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (size_t written = 0; written < size;) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

  const uint8_t first = size > 0 ? data[0] : 0;
  Settings settings;
  if (first & 0x01) settings.extra_flags &= static_cast<uint8_t>(~extra_birthdays);
  if (first & 0x02) settings.extra_flags &= static_cast<uint8_t>(~extra_events);
  const uint8_t second = size > 1 ? data[1] : 0;
  if (second & 0x01) settings.extra_flags &= static_cast<uint8_t>(~extra_reminders);
  // A whole date, from 2020 to 2027: the weekday and Easter of reminders.
  const ShownDate date =
      shown_date(2020 + ((second >> 1) & 7), 1 + (first >> 4) % 12, 1 + (first & 0x0C) * 7 / 4);
  table.count = (first & 0x80) ? entry_table_max - 1 : 0;  // sometimes one entry short of full
  for (size_t i = 0; i < table.count; ++i) {
    DatebookEntry& entry = table.entries[i];
    entry = DatebookEntry{};
    entry.kind = EntryKind::birthday;
    entry.year = 1952;
    entry.feed_after_text = true;
    set_record_text(entry, "x", 1);
  }
  DayReading reading(sink, settings, date, table);
  read_datebook_file(reading, path, "fuzz.own");
  print_entries(sink, table, EntryKind::birthday);
  print_entries(sink, table, EntryKind::event);
  print_entries(sink, table, EntryKind::reminder);
  close(fd);
  return 0;
}
