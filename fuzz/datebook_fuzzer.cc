// Fuzzes the datebook reader: the input's bytes are a datebook file, read
// on a date and with switches taken from its first two bytes; birthdays,
// events and reminders are kept and listed. The file is read in one part,
// then in two, three and four at once (as a big file is), and what each
// shows must be the same.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datebook/day_pieces.h"
#include "datebook/lists.h"
#include "datebook/reader.h"

using namespace zorv;

namespace {

// What a run shows of the file: its messages and the lists of its table,
// which starts with `already` entries.
std::string shown(const char* path, const Settings& settings, const ShownDate& date, size_t already,
                  unsigned parts) {
  static EntryTable table;
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  if (out == nullptr) abort();
  table.count = already;
  for (size_t i = 0; i < table.count; ++i) {
    DatebookEntry& entry = table.entries[i];
    entry = DatebookEntry{};
    entry.kind = EntryKind::birthday;
    entry.year = 1952;
    entry.feed_after_text = true;
    set_record_text(entry, "x", 1);
  }
  const PartRule was = read_in_parts(PartRule{parts > 1 ? 0 : ~uint64_t{0}, 1, parts});
  DayReading reading(out, settings, date, table);
  read_datebook_file(reading, path, "fuzz.own");
  read_in_parts(was);
  print_entries(out, table, EntryKind::birthday);
  print_entries(out, table, EntryKind::event);
  print_entries(out, table, EntryKind::reminder);
  fclose(out);
  std::string result(text, size);
  free(text);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  // Sometimes a few entries short of full, so that the table fills in
  // either part, or at the cut.
  const size_t already = (first & 0x80) ? entry_table_max - 1 - (second >> 4) % 8 : 0;
  const std::string one_part = shown(path, settings, date, already, 1);
  for (unsigned parts = 2; parts <= max_parts; ++parts) {
    if (shown(path, settings, date, already, parts) != one_part) abort();
  }
  close(fd);
  return 0;
}
