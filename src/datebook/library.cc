#include "datebook/library.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "datebook/day_pieces.h"
#include "datebook/format.h"
#include "platform/ascii.h"
#include "platform/dir_listing.h"
#include "platform/processors.h"
#include "platform/text_reader.h"

namespace zorv {

void trim_and_add_separator(char* dir) {
  size_t length = strnlen(dir, library_dir_max);
  while (length > 0 && is_ascii_space(dir[length - 1])) --length;
  if (length > 0 && dir[length - 1] != '\\' && dir[length - 1] != '/') dir[length++] = '\\';
  dir[length] = '\0';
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

// The files of a listing that read_library() reads, in its order: those
// of each group in turn, each group in name order.
class ListedFiles {
 public:
  ListedFiles(const DirListing& listing, size_t group_count)
      : listing_(listing), group_count_(group_count) {}

  // Steps to the next file: false after the last.
  bool next(size_t& i, size_t& group) {
    for (; group_ < group_count_; ++group_, at_ = 0) {
      while (at_ < listing_.size()) {
        const size_t entry = at_++;
        if (listing_.suffix(entry) == group_ && listing_.type(entry) == EntryType::file) {
          i = entry;
          group = group_;
          return true;
        }
      }
    }
    return false;
  }

 private:
  const DirListing& listing_;
  const size_t group_count_;
  size_t group_ = 0;
  size_t at_ = 0;
};

// Calls visit(i, group) for each of those files.
template <class Visit>
void for_each_listed(const DirListing& listing, size_t group_count, Visit&& visit) {
  ListedFiles files(listing, group_count);
  size_t i = 0, group = 0;
  while (files.next(i, group)) visit(i, group);
}

// A path longer than path_max is not opened: cut, it would name another
// file.
bool is_too_long(size_t dir_length, const char* name) {
  return dir_length + strlen(name) > path_max;
}

// Reads the listed datebook i, in the directory spelled dir (its length
// dir_length), of the month group month: from start where it was opened
// and read ahead, else by its name.
void read_listed(const DirListing& listing, size_t i, const char* dir, size_t dir_length,
                 int32_t month, const ShownDate* day, FileCheck check, LibrarySink& sink,
                 FileStart* start) {
  const char* name = listing.name(i);
  const size_t name_length = strlen(name);
  char path[library_dir_room + 256];  // a file name has at most 255 bytes
  const size_t kept = name_length < 255 ? name_length : 255;
  memcpy(path, dir, dir_length);
  memcpy(path + dir_length, name, kept);
  path[dir_length + kept] = '\0';
  if (is_too_long(dir_length, name)) {
    sink.unread(path, ReadOutcome{ReadStatus::cannot_open, ENAMETOOLONG});
    return;
  }
  sink.datebook(path, month);
  // Opened by its name in the listed directory: the same file as the
  // path, without walking the path again for each one.
  const ReadOutcome outcome = start != nullptr ? read_datebook_started(*start, sink, day)
                                               : read_datebook_at(listing.dir_fd(), name, sink, day,
                                                                  check == FileCheck::as_listed);
  if (outcome.status != ReadStatus::read) sink.unread(path, outcome);
}

// A library of many files is read ahead: threads on other processors
// open the files and read their starts, each taking the next file not yet
// taken, while this one reads the files in order from what they read. In
// such a library the time goes to each file's open(), read() and close(),
// and those now run at once on other processors; the reading itself goes
// on as before, file by file, so that a run shows the same. Starting and
// joining threads costs as much as reading a hundred small files on a
// virtual machine: a library below from files is read here alone.
ReadAheadRule read_ahead_rule{128, 4, 1};

// The files read ahead and not yet read, the file of number n (in the
// order of reading) in slot n % ring_size.
constexpr uint32_t ring_size = 16;

struct Slot {
  Signal holds;  // 1 + the number of the file read ahead into it
  FileStart start;
};

// What ReadAhead::next becomes when the threads are to take no more files:
// more than any count of files, and far enough from overflowing as each
// thread adds one to it.
constexpr uint32_t no_more_files = UINT32_MAX / 2;

struct ReadAhead {
  ReadAhead(const DirListing& of, size_t groups, size_t dir, uint32_t files)
      : listing(of), group_count(groups), dir_length(dir), count(files) {}

  const DirListing& listing;
  size_t group_count;
  size_t dir_length;
  uint32_t count;                 // of the files to read
  std::atomic<uint32_t> next{0};  // the number of the next file to read ahead
  Signal read;                    // the files read: the slots of those before are free
  Slot slots[ring_size];
};

// A thread reading ahead: it takes the next file not yet taken, in the
// order of reading, and reads it ahead once its slot is free.
void* read_files_ahead(void* context) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(context);
  ListedFiles files(ahead.listing, ahead.group_count);
  uint32_t passed = 0;  // the files stepped to
  size_t i = 0, group = 0;
  for (;;) {
    const uint32_t n = ahead.next.fetch_add(1, std::memory_order_relaxed);
    if (n >= ahead.count) return nullptr;
    while (passed <= n && files.next(i, group)) ++passed;
    // The file ring_size before it is read first, and its slot free.
    ahead.read.await([n](uint32_t read) { return n < read + ring_size; });
    Slot& slot = ahead.slots[n % ring_size];
    const char* name = ahead.listing.name(i);
    if (is_too_long(ahead.dir_length, name)) {
      slot.start.opened = false;  // never opened
    } else {
      start_reading(ahead.listing.dir_fd(), name, slot.start);
    }
    slot.holds.set(n + 1);
  }
}

// Microseconds on the monotonic clock.
uint64_t microseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

// Reads the count files of the listing as read_library() does, read ahead
// by as many threads as can be had, at most the rule's; false, nothing
// read, when none can.
//
// Threads do not always pay: on a virtual machine whose processors are
// busy elsewhere, waking one and handing it work can cost more than
// reading the file here. The first probe files are read here, timed, while
// the threads start; the reading ahead is then timed a window of files at
// a time, and once a window (after the first) takes longer than reading
// alone would, the threads are given no more files and the rest is read
// here.
__attribute__((noinline)) bool read_ahead(const DirListing& listing, size_t group_count,
                                          const int32_t* group_month, const char* dir,
                                          size_t dir_length, const ShownDate* day,
                                          LibrarySink& sink, uint32_t count) {
  cpu_set_t others;
  if (!other_processors(others)) return false;
  uint32_t helpers = read_ahead_rule.helpers;
  const auto processors = static_cast<uint32_t>(CPU_COUNT(&others));
  if (helpers > processors) helpers = processors;
  if (helpers > max_read_ahead_helpers) helpers = max_read_ahead_helpers;
  // One thread alone only takes this one's place: no time is saved.
  if (helpers < 2) return false;
  constexpr uint32_t probe = 16;
  constexpr uint32_t window = 32;
  ReadAhead ahead(listing, group_count, dir_length, count);
  ahead.next.store(probe < count ? probe : count, std::memory_order_relaxed);
  pthread_t thread[max_read_ahead_helpers];
  uint32_t started = 0;
  while (started < helpers && start_elsewhere(thread[started], others, read_files_ahead, &ahead)) {
    ++started;
  }
  if (started == 0) return false;

  uint32_t handed_out = count;  // the files before it are read ahead
  uint64_t alone = 0;           // microseconds the probe's files took here
  uint64_t since = microseconds();
  uint32_t number = 0;
  for_each_listed(listing, group_count, [&](size_t i, size_t group) {
    const uint32_t n = number++;
    FileStart* start = nullptr;
    if (n >= probe && n < handed_out) {
      Slot& slot = ahead.slots[n % ring_size];
      slot.holds.await([n](uint32_t holds) { return holds == n + 1; });
      start = &slot.start;
    }
    read_listed(listing, i, dir, dir_length, group_month[group], day, FileCheck::as_listed, sink,
                start);
    ahead.read.set(n + 1);
    const uint32_t done = n + 1;
    if (done == probe) {
      alone = microseconds() - since;
    } else if (done > probe && (done - probe) % window == 0 && done < handed_out) {
      const uint64_t now = microseconds();
      // The first window holds the threads' start.
      if (done - probe > window && (now - since) * probe > alone * window * read_ahead_rule.worth) {
        const uint32_t taken = ahead.next.exchange(no_more_files, std::memory_order_relaxed);
        handed_out = taken < count ? taken : count;
      }
      since = now;
    }
  });
  for (uint32_t h = 0; h < started; ++h) pthread_join(thread[h], nullptr);
  return true;
}

}  // namespace

ReadAheadRule read_library_ahead(ReadAheadRule rule) {
  const ReadAheadRule was = read_ahead_rule;
  read_ahead_rule = rule;
  return was;
}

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
  if (check == FileCheck::as_listed && read_ahead_rule.helpers > 0) {
    uint32_t count = 0;
    for_each_listed(listing, group_count, [&count](size_t, size_t) { ++count; });
    if (count >= read_ahead_rule.from &&
        read_ahead(listing, group_count, group_month, access, dir_length, day, sink, count)) {
      return 0;
    }
  }
  for_each_listed(listing, group_count, [&](size_t i, size_t group) {
    read_listed(listing, i, access, dir_length, group_month[group], day, check, sink, nullptr);
  });
  return 0;
}

namespace {

// A run's reading, with the files it cannot open said as ZORV says them.
class RunReading final : public LibrarySink {
 public:
  explicit RunReading(DayReading& day, UnreadHandler handler = nullptr, void* context = nullptr)
      : day_(day), handler_(handler), context_(context) {}
  void message(const char* text, size_t length) override { day_.message(text, length); }
  void record(const RecordLine& record, Place place) override { day_.record(record, place); }
  void clause_line(const char* line, size_t length, Place place) override {
    day_.clause_line(line, length, place);
  }
  void plain_line() override { day_.plain_line(); }
  void file_start() override { day_.file_start(); }
  void warn_directive(int32_t days) override { day_.warn_directive(days); }
  bool full() const override { return day_.full(); }
  bool wants_clause_lines() const override { return day_.wants_clause_lines(); }
  bool wants_reminders() const override { return day_.wants_reminders(); }
  bool wants_birthdays() const override { return day_.wants_birthdays(); }
  bool wants_events() const override { return day_.wants_events(); }
  void datebook(const char*, int32_t) override {}
  void unread(const char* path, const ReadOutcome& outcome) override {
    if (handler_ != nullptr) {
      handler_(context_, path, outcome);
      return;
    }
    // A datebook that cannot be read to its end is said as one that
    // cannot be opened: what came before it was shown.
    if (outcome.status == ReadStatus::cannot_open || outcome.status == ReadStatus::read_error) {
      day_.cannot_open(path);
    }
  }

 private:
  DayReading& day_;
  UnreadHandler handler_;
  void* context_;
};

}  // namespace

int scan_library(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table) {
  DayReading day(out, settings, date, table);
  RunReading reading(day);
  return read_library(settings.library_dir, only_month(date.month), &date, reading,
                      FileCheck::as_listed);
}

int scan_library(DayReading& day, const char* library_dir, UnreadHandler unread, void* context) {
  RunReading reading(day, unread, context);
  return read_library(library_dir, only_month(day.date().month), &day.date(), reading,
                      FileCheck::as_listed);
}

}  // namespace zorv
