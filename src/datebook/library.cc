#include "datebook/library.h"

#include <cerrno>
#include <cstring>

#include "datebook/day_pieces.h"
#include "datebook/format.h"
#include "platform/ascii.h"
#include "platform/dir_listing.h"

namespace zorv {

void title_case(char* text) {
  bool in_word = false;
  for (char* c = text; *c != '\0'; ++c) {
    if (!is_ascii_letter(*c)) {
      in_word = false;
      continue;
    }
    *c = in_word ? to_ascii_lower(*c) : to_ascii_upper(*c);
    in_word = true;
  }
}

void trim_and_add_separator(char* dir) {
  size_t length = strnlen(dir, library_dir_max);
  while (length > 0 && is_ascii_space(dir[length - 1])) --length;
  if (length > 0 && dir[length - 1] != '\\' && dir[length - 1] != '/') dir[length++] = '\\';
  dir[length] = '\0';
}

void normalize_library_dir(char* dir) {
  trim_and_add_separator(dir);
  title_case(dir);
}

void library_access_dir(const char* library_dir, char* out) {
  const size_t length = strnlen(library_dir, library_dir_max);
  memcpy(out, library_dir, length);
  out[length] = '\0';
  trim_and_add_separator(out);
  for (char* c = out; *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }
}

int32_t suffix_month(const char* name) {
  for (int32_t month = 1; month <= 12; ++month) {
    if (has_suffix(name, month_suffix(month))) return month;
  }
  return 0;
}

bool is_datebook_name(const char* name) {
  if (name[0] == '\0' || name[0] == '.') return false;
  return suffix_month(name) != 0 || has_suffix(name, own_suffix) || has_suffix(name, all_suffix);
}

namespace {

// Reads the listed datebook i, in the directory spelled dir (its length
// dir_length), of the month group month.
void read_listed(const DirListing& listing, size_t i, const char* dir, size_t dir_length,
                 int32_t month, const ShownDate* day, FileCheck check, LibrarySink& sink) {
  const char* name = listing.name(i);
  const size_t name_length = strlen(name);
  char path[library_dir_room + 256];  // a file name has at most 255 bytes
  const size_t kept = name_length < 255 ? name_length : 255;
  memcpy(path, dir, dir_length);
  memcpy(path + dir_length, name, kept);
  path[dir_length + kept] = '\0';
  if (dir_length + name_length > path_max) {
    // A cut path would name another file.
    sink.unread(path, ReadOutcome{ReadStatus::cannot_open, ENAMETOOLONG});
    return;
  }
  sink.datebook(path, month);
  // Opened by its name in the listed directory: the same file as the
  // path, without walking the path again for each one.
  const ReadOutcome outcome =
      read_datebook_at(listing.dir_fd(), name, sink, day, check == FileCheck::as_listed);
  if (outcome.status != ReadStatus::read) sink.unread(path, outcome);
}

}  // namespace

int read_library(const char* library_dir, MonthSet months, const ShownDate* day, LibrarySink& sink,
                 FileCheck check) {
  // The directory as ZORV opens it, which also names its files in messages.
  char access[library_dir_room];
  library_access_dir(library_dir, access);
  const size_t dir_length = strlen(access);

  // The groups in their order of reading, each a suffix and its month.
  const char* suffixes[14] = {own_suffix, all_suffix};
  int32_t group_month[14] = {0, 0};
  size_t group_count = 2;
  for (int32_t month = 1; month <= 12; ++month) {
    if ((months & only_month(month)) == 0) continue;
    group_month[group_count] = month;
    suffixes[group_count++] = month_suffix(month);
  }
  DirListing listing;
  const int error = listing.list(access, suffixes, group_count);
  if (error != 0) return error;

  // The listing holds only datebooks' names, each with its group.
  for (size_t group = 0; group < group_count; ++group) {
    for (size_t i = 0; i < listing.size(); ++i) {
      if (listing.suffix(i) != group || listing.type(i) != EntryType::file) continue;
      read_listed(listing, i, access, dir_length, group_month[group], day, check, sink);
    }
  }
  return 0;
}

namespace {

// A run's reading, with the files it cannot open said as ZORV says them.
class RunReading final : public LibrarySink {
 public:
  explicit RunReading(DayReading& day) : day_(day) {}
  void message(const char* text, size_t length) override { day_.message(text, length); }
  void record(const RecordLine& record, Place place) override { day_.record(record, place); }
  bool full() const override { return day_.full(); }
  bool wants_reminders() const override { return day_.wants_reminders(); }
  void datebook(const char*, int32_t) override {}
  void unread(const char* path, const ReadOutcome& outcome) override {
    if (outcome.status == ReadStatus::cannot_open) day_.cannot_open(path);
  }

 private:
  DayReading& day_;
};

}  // namespace

int scan_library(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table) {
  DayReading day(out, settings, date, table);
  RunReading reading(day);
  return read_library(settings.library_dir, only_month(date.month), &date, reading,
                      FileCheck::as_listed);
}

}  // namespace zorv
