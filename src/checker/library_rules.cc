// The rules of check across a library: which files ZORV reads, which it
// never reads though they hold records, and how full each day is.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "book/files.h"
#include "book/inputs.h"
#include "book/journal.h"
#include "book/own_files.h"
#include "book/record_lines.h"
#include "book/unique_fd.h"
#include "checker/checker.h"
#include "date/names.h"
#include "datebook/library.h"
#include "platform/dir_listing.h"
#include "settings/settings.h"

namespace zorv {

namespace {

// The deepest folder inside a library that check looks into for datebooks
// that ZORV does not read.
constexpr int deepest_folder = 4;

// What an entry that is not a regular file is, once links are followed.
std::string what_it_is(int dir_fd, const char* name) {
  struct stat status;
  if (fstatat(dir_fd, name, &status, 0) != 0) {
    if (errno == ELOOP) return "a loop of symbolic links";
    if (errno == ENOENT) return "a symbolic link to nothing";
    return std::string("something it cannot look at (") + strerror(errno) + ")";
  }
  if (S_ISDIR(status.st_mode)) return "a directory";
  if (S_ISFIFO(status.st_mode)) return "a FIFO";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  return "not a regular file";
}

bool is_link(int dir_fd, const char* name) {
  struct stat status;
  return fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

// The first datebook with records in a folder and its subfolders (a few
// deep, links to folders not followed), with the line of its first record.
bool find_records_below(const std::string& dir, int depth, std::string& file, size_t& line) {
  DirListing listing;
  if (depth > deepest_folder || listing.list(dir.c_str()) != 0) return false;
  for (size_t i = 0; i < listing.size(); ++i) {
    const char* name = listing.name(i);
    const std::string path = dir + name;
    if (listing.type(i) == EntryType::file && is_datebook_name(name)) {
      line = first_record_line(path);
      if (line != 0) {
        file = path;
        return true;
      }
    } else if (listing.type(i) == EntryType::directory && !is_link(listing.dir_fd(), name)) {
      if (find_records_below(path + "/", depth + 1, file, line)) return true;
    }
  }
  return false;
}

// The folder part of a path, "" for a name alone.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// What the next writer of a datebook will do about a write cut short in
// it, as check says it at where (the journal, or the datebook itself).
void say_journal(const std::string& where, const std::string& datebook, const JournalFinding& found,
                 Diagnostics& diagnostics) {
  switch (found.verdict) {
    case JournalFinding::none: return;
    case JournalFinding::put_back:
      diagnostics.error(where, 0, 0,
                        "a write into " + datebook +
                            " was cut short, and this journal holds what it overwrote: the next "
                            "zorvbook add or import into " +
                            datebook + " puts it back as it was");
      return;
    case JournalFinding::finished:
      diagnostics.warning(where, 0, 0,
                          "this journal is of a write into " + datebook +
                              " that had finished: the next zorvbook add or import into " +
                              datebook + " removes it");
      return;
    case JournalFinding::refused:
      diagnostics.error(where, 0, 0,
                        "a write into " + datebook +
                            " was cut short, and zorvbook will not put it back: " + found.why +
                            (found.journal_path.empty() || found.journal_path == where
                                 ? ""
                                 : " (" + found.journal_path + ")") +
                            "; " + found.advice);
      return;
  }
}

// A journal beside the datebooks, judged as the next writer will judge it.
void check_journal(const std::string& path, const std::string& name, Diagnostics& diagnostics) {
  std::string datebook = datebook_of_journal(name);
  const std::string folder = folder_of(path);
  UniqueFd dir(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  {
    // A long name stands shortened in the journal's: the journal holds it whole.
    UniqueFd journal(
        dir ? openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1);
    struct stat status;
    std::string text;
    Journal read;
    if (journal && fstat(journal.get(), &status) == 0 && S_ISREG(status.st_mode) &&
        read_all(journal.get(), text, journal_size_max).is_ok() && parse_journal(text, read) &&
        !read.name.empty()) {
      datebook = read.name;
    }
  }
  UniqueFd file(
      dir ? openat(dir.get(), datebook.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
          : -1);
  struct stat status;
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    diagnostics.error(path, 0, 0,
                      "a write into " + datebook + " was cut short, and " + datebook +
                          " is no longer a file here: look at this journal, then remove it");
    return;
  }
  say_journal(path, datebook,
              find_journal(dir.get(), datebook, folder + datebook, file.get(), status),
              diagnostics);
}

// A datebook marked by a write in place whose journal is beside another of
// its names (the journal beside this one is said where it is).
void check_mark(const std::string& path, Diagnostics& diagnostics) {
  const std::string name = file_name(path);
  const std::string folder = folder_of(path);
  UniqueFd dir(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return;
  UniqueFd file(openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      fgetxattr(file.get(), journal_mark, nullptr, 0) < 0) {
    return;
  }
  const JournalFinding found = find_journal(dir.get(), name, path, file.get(), status);
  struct stat here, there;
  if (found.journal_dir && fstat(found.journal_dir.get(), &there) == 0 &&
      fstat(dir.get(), &here) == 0 && here.st_dev == there.st_dev && here.st_ino == there.st_ino) {
    return;
  }
  say_journal(path, name, found, diagnostics);
}

// A regular file whose name ZORV never reads: said when it holds records,
// or when it is the journal of a write that was cut short. zorvbook's own
// temporary files are passed over: a writer is at work.
void check_unread_file(const std::string& path, const std::string& name, Diagnostics& diagnostics) {
  if (!datebook_of_journal(name).empty()) {
    check_journal(path, name, diagnostics);
    return;
  }
  if (is_zorvbook_file_name(name)) return;
  const size_t line = first_record_line(path);
  if (line == 0) return;
  diagnostics.warning(
      path, line, 1,
      name[0] == '.' ? "ZORV never reads this file, since its name starts with a dot"
                     : "ZORV never reads this file, since its name does not end in .own, .all or "
                       "a month (.Jan to .Dec)");
}

// What ZORV never reads in the library, where it matters: a file that
// holds records, a folder holding datebooks, and a name ZORV reads that is
// not a file.
void check_unread(const DirListing& listing, const std::vector<bool>& read_by_zorv,
                  const std::string& dir, Diagnostics& diagnostics) {
  for (size_t i = 0; i < listing.size(); ++i) {
    if (read_by_zorv[i]) continue;
    const char* name = listing.name(i);
    const std::string entry = dir + name;
    if (listing.type(i) != EntryType::file && is_datebook_name(name)) {
      diagnostics.warning(
          entry, 0, 0,
          "ZORV skips this: it is " + what_it_is(listing.dir_fd(), name) + ", not a regular file");
    }
    if (listing.type(i) == EntryType::file) {
      check_unread_file(entry, name, diagnostics);
    } else if (listing.type(i) == EntryType::directory && !is_link(listing.dir_fd(), name)) {
      std::string file;
      size_t line = 0;
      if (find_records_below(entry + "/", 1, file, line)) {
        diagnostics.warning(file, line, 1,
                            format("ZORV never reads this file: it reads no folder inside %s, "
                                   "so move the datebooks of %s/ up into it",
                                   dir.c_str(), entry.c_str()));
      }
    }
  }
}

void check_library(const std::string& path, const CheckContext& context, Diagnostics& diagnostics) {
  char access[library_dir_room];
  library_access_dir(path.c_str(), access);
  const std::string dir = access;
  DirListing listing;
  if (const int error = listing.list(access); error != 0) {
    say_unlisted(path, error, diagnostics);
    return;
  }
  std::vector<bool> read_by_zorv(listing.size(), false);
  std::vector<FileFacts> files;
  for_each_datebook(listing, every_month, [&](size_t i, int32_t month) {
    read_by_zorv[i] = true;
    FileFacts facts;
    const std::string file = dir + listing.name(i);
    if (file.size() > path_max) {
      // ZORV says "cannot open" for it: a longer path is never opened.
      diagnostics.error(file, 0, 0,
                        format("ZORV never reads this file: its path has %zu bytes, more than "
                               "the %zu it opens (it says it cannot open it)",
                               file.size(), path_max));
    }
    const ReadOutcome outcome = check_datebook_file(file, month, context, diagnostics, facts);
    say_unread(file, outcome, diagnostics);
    check_mark(file, diagnostics);
    files.push_back(std::move(facts));
  });
  check_days(files, diagnostics);
  check_duplicates(files, diagnostics);
  check_unread(listing, read_by_zorv, dir, diagnostics);
}

}  // namespace

void check_days(std::span<const FileFacts> files, Diagnostics& diagnostics) {
  // The entries of each day in a leap year and in a common year, which
  // differ on 28 February (the birthdays of the 29th join it) and on 29
  // February (there is none). Each day is said once, at its first entry
  // too many.
  size_t counts[2][13][32] = {};
  bool said[13][32] = {};
  const auto count = [&](const FileFacts& facts) {
    for (const DatedRecord& dated : facts.records) {
      const RecordLine& record = dated.record;
      if (!is_dated_record(record.kind) || !is_ever_shown(facts.month, record)) continue;
      for (const int32_t year : {2024, 2023}) {
        int32_t month, day;
        if (!shown_in_year(record, year, month, day)) continue;
        size_t& on_day = counts[year % 2][month][day];
        if (++on_day != entry_table_max + 1 || said[month][day]) continue;
        said[month][day] = true;
        diagnostics.warning(
            facts.file, dated.line, 1,
            format("more than %zu entries on %d %s%s: ZORV shows the first %zu and "
                   "none from here on",
                   entry_table_max, day, english_month(month),
                   year == 2023 && month == 2 && day == 28 ? " in common years" : "",
                   entry_table_max));
      }
    }
  };
  // ZORV reads, on a day, the own files, the all files, then the files of
  // the day's month: counting the own and all files first, then each month
  // file for its own month only, keeps that order for every day.
  for (const FileFacts& facts : files) {
    if (facts.month == 0) count(facts);
  }
  for (const FileFacts& facts : files) {
    if (facts.month != 0) count(facts);
  }
}

void check_duplicates(std::span<const FileFacts> files, Diagnostics& diagnostics) {
  struct First {
    const FileFacts* facts;
    const DatedRecord* record;
  };
  std::unordered_map<std::string, First> first;
  const auto look = [&](const FileFacts& facts) {
    for (const DatedRecord& dated : facts.records) {
      const RecordLine& record = dated.record;
      if ((is_dated_record(record.kind) && !is_record_date(record.month, record.day)) ||
          !is_ever_shown(facts.month, record)) {
        continue;  // never shown: said already
      }
      const auto [found, is_new] = first.emplace(record_identity(record), First{&facts, &dated});
      if (is_new) continue;
      diagnostics.warning(
          facts.file, dated.line, dated.column,
          format("the same %s as %s:%zu (the same %s and text): ZORV lists it twice",
                 record.kind == EntryKind::birthday ? "birthday"
                 : record.kind == EntryKind::event  ? "event"
                                                    : "reminder",
                 found->second.facts->file.c_str(), found->second.record->line,
                 record.kind == EntryKind::reminder ? "rule" : "date"));
    }
  };
  for (const FileFacts& facts : files) {
    if (facts.month == 0) look(facts);
  }
  for (const FileFacts& facts : files) {
    if (facts.month != 0) look(facts);
  }
}

Diagnostics check_paths(const std::vector<std::string>& paths, const CheckContext& context) {
  Diagnostics diagnostics;
  walk_paths(
      paths, diagnostics,
      [&](const std::string& library) { check_library(library, context, diagnostics); },
      [&](const std::string& path) {
        const std::string name = file_name(path);
        if (!is_datebook_name(name.c_str())) {
          // As in a library: ZORV would never read it by that name.
          check_unread_file(path, name, diagnostics);
          if (is_zorvbook_file_name(name)) return;
        }
        FileFacts facts;
        const ReadOutcome outcome =
            check_datebook_file(path, suffix_month(name.c_str()), context, diagnostics, facts);
        say_unread(path, outcome, diagnostics);
        check_mark(path, diagnostics);
        check_days(std::span<const FileFacts>(&facts, 1), diagnostics);
        check_duplicates(std::span<const FileFacts>(&facts, 1), diagnostics);
      });
  return diagnostics;
}

}  // namespace zorv
