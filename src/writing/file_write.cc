#include "writing/file_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_set>

#include "book/diagnostics.h"
#include "book/inputs.h"
#include "book/names.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "datebook/reader.h"
#include "platform/dir_listing.h"
#include "platform/text_reader.h"

namespace zorv {

namespace {

// The temporary files of a writer of base: "." base ".zorvbook-" and six
// characters of mkstemp().
const char* const temporary_infix = ".zorvbook-";
constexpr size_t temporary_random = 6;

std::string temporary_prefix(const std::string& base) { return "." + base + temporary_infix; }

WriteResult refused(const std::string& why) { return WriteResult{WriteResult::refused, why}; }

WriteResult failed(const std::string& path, const std::string& what, int error) {
  return WriteResult{WriteResult::failed,
                     what + " " + path + ": " + strerror(error) + "; it is unchanged"};
}

bool write_all_at(int fd, const std::string& bytes, off_t offset) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads a whole regular file; false with errno set.
bool read_regular(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    errno = EINVAL;
    return false;
  }
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// An exclusive lock on a directory, held while the object lives.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);  // and with it the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  int fd() const { return fd_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Removes what writers of the same file left when they were killed. Only
// ever called under the lock, when no writer of it is at work.
void remove_left_over(int dir_fd, const std::string& dir, const std::string& base) {
  DirListing listing;
  if (listing.list(dir.c_str()) != 0) return;
  const std::string prefix = temporary_prefix(base);
  for (size_t i = 0; i < listing.size(); ++i) {
    const std::string name = listing.name(i);
    if (name.size() == prefix.size() + temporary_random &&
        name.compare(0, prefix.size(), prefix) == 0 && listing.type(i) == EntryType::file) {
      unlinkat(dir_fd, name.c_str(), 0);
    }
  }
}

// Writes bytes over the file in place, its room reserved first: it stays
// the same file, with all its names.
WriteResult write_in_place(const std::string& path, const std::string& shown,
                           const std::string& old_bytes, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return failed(shown, "cannot write", errno);
  if (bytes.size() > old_bytes.size()) {
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (error != 0) {
      close(fd);
      return failed(shown, "cannot write", error);
    }
  }
  if (!write_all_at(fd, bytes, 0) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
      fsync(fd) != 0) {
    const int error = errno;
    // Put the old content back; the room for it is there.
    const bool restored =
        write_all_at(fd, old_bytes, 0) && ftruncate(fd, static_cast<off_t>(old_bytes.size())) == 0;
    close(fd);
    if (restored) return failed(shown, "cannot write", error);
    return WriteResult{WriteResult::failed,
                       "cannot write " + shown + ": " + strerror(error) + "; it may be damaged"};
  }
  if (close(fd) != 0) return failed(shown, "cannot write", errno);
  return WriteResult{WriteResult::written, ""};
}

// Writes bytes to a temporary file beside the file, with its owner, group
// and mode, and renames it over the file. Sets keep_identity (and writes
// nothing) when the file's owner or group cannot be given to another file.
WriteResult replace(const std::string& path, const std::string& shown, int dir_fd,
                    const std::string& dir, const std::string& base, const struct stat* old,
                    const std::string& bytes, bool& keep_identity) {
  std::string temporary = dir + "/" + temporary_prefix(base) + "XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failed(shown, "cannot write beside", errno);
  const auto give_up = [&](int error, const char* what) {
    close(fd);
    unlink(temporary.c_str());
    return failed(shown, what, error);
  };
  mode_t mode;
  if (old != nullptr) {
    if ((old->st_uid != geteuid() || old->st_gid != getegid()) &&
        fchown(fd, old->st_uid, old->st_gid) != 0) {
      close(fd);
      unlink(temporary.c_str());
      keep_identity = true;
      return WriteResult{WriteResult::unchanged, ""};
    }
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) return give_up(errno, "cannot write");
  if (!write_all_at(fd, bytes, 0) || fsync(fd) != 0) return give_up(errno, "cannot write");
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return failed(shown, "cannot write", error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return failed(shown, "cannot replace", error);
  }
  fsync(dir_fd);  // the rename itself, on the disk
  return WriteResult{WriteResult::written, ""};
}

}  // namespace

std::string target_name_problem(const std::string& path) {
  if (path.empty()) return path_problem(path);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (is_datebook_name(name)) return "";
  return "ZORV never reads a file named " + name +
         (name.empty() || name[0] == '.' ? " (its name starts with a dot, or it has none)" : "") +
         ": name it so that it ends in .own, .all or a month (.Jan to .Dec)";
}

std::string target_record_problem(const std::string& path, const RecordLine& record) {
  const int32_t month = suffix_month(path);
  if (month == 0 || record.month == month) return "";
  return format("%s is read only in %s, so it never shows the record for %d %s (%s)", path.c_str(),
                english_month(month), record.day, english_month(record.month),
                std::string(text_of(record)).c_str());
}

std::string datebook_content_problem(const std::string& bytes) {
  const size_t sample = std::min<size_t>(bytes.size(), 4096);
  if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ||
      bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0) {
    return "it is in UTF-16 or UTF-32, not a datebook ZORV reads";
  }
  if (memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    return std::count(bytes.data(), bytes.data() + sample, '\0') * 4 >=
                   static_cast<std::ptrdiff_t>(sample)
               ? "it is in UTF-16 or UTF-32, not a datebook ZORV reads"
               : "it holds NUL bytes: it is not a datebook";
  }
  return "";
}

WriteResult change_datebook(const std::string& path, const Change& change) {
  if (const std::string problem = target_name_problem(path); !problem.empty()) {
    return refused(problem);
  }
  // A link is followed to the file it names, which is written beside
  // itself; a link to nothing is not replaced by a file.
  std::string target = path;
  struct stat link_status;
  if (lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
      return refused(
          path +
          (errno == ELOOP ? " is a loop of symbolic links" : " is a symbolic link to nothing") +
          ": zorvbook does not put a file in its place");
    }
    target = real;
    free(real);
  }
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  const auto check = [&](struct stat& status, bool& exists) -> WriteResult {
    exists = stat(target.c_str(), &status) == 0;
    if (!exists) {
      if (errno != ENOENT) return failed(path, "cannot read", errno);
      return WriteResult{WriteResult::written, ""};
    }
    if (!S_ISREG(status.st_mode)) return refused(path + " is not a regular file");
    if ((status.st_mode & 0222) == 0) {
      return refused(path + " is read-only (mode " + format("%04o", status.st_mode & 07777) +
                     "): make it writable to add to it");
    }
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return refused("you may not write " + path + ": " + strerror(errno));
    }
    return WriteResult{WriteResult::written, ""};
  };
  struct stat status;
  bool exists = false;
  if (WriteResult early = check(status, exists); early.status != WriteResult::written) {
    return early;
  }

  const DirectoryLock lock(dir);
  if (lock.fd() < 0) return failed(path, "cannot write beside", lock.error());
  remove_left_over(lock.fd(), dir, base);
  // Another writer may have changed the file while this one waited.
  if (WriteResult again = check(status, exists); again.status != WriteResult::written) {
    return again;
  }
  std::string old_bytes;
  if (exists && !read_regular(target, old_bytes)) return failed(path, "cannot read", errno);
  if (const std::string problem = datebook_content_problem(old_bytes); !problem.empty()) {
    return refused(path + ": " + problem);
  }
  std::string bytes, why;
  if (const WriteResult::Status outcome = change(old_bytes, bytes, why);
      outcome != WriteResult::written) {
    return WriteResult{outcome, why};
  }
  if (exists && bytes == old_bytes) return WriteResult{WriteResult::unchanged, ""};

  bool keep_identity = exists && status.st_nlink > 1;
  if (!keep_identity) {
    const WriteResult replaced = replace(target, path, lock.fd(), dir, base,
                                         exists ? &status : nullptr, bytes, keep_identity);
    if (!keep_identity) return replaced;
  }
  return write_in_place(target, path, old_bytes, bytes);
}

namespace {

// What makes two records one (same_record()): kind, month, day and text.
std::string identity_of(const RecordLine& record) {
  char head[16];
  snprintf(head, sizeof head, "%c%d/%d|", kind_letter(record.kind), record.month, record.day);
  return head + std::string(text_of(record));
}

// The line end a file uses, for the lines written into it.
std::string line_end_of(const std::string& bytes) {
  return bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
}

WriteResult refuse_records(const std::string& path, const std::vector<RecordLine>& records) {
  for (const RecordLine& record : records) {
    if (const std::string problem = target_record_problem(path, record); !problem.empty()) {
      return refused(problem);
    }
  }
  return WriteResult{WriteResult::written, ""};
}

}  // namespace

WriteResult merge_into(const std::string& path, const std::vector<RecordLine>& records,
                       MergeCount& count) {
  if (WriteResult refusal = refuse_records(path, records); refusal.status != WriteResult::written) {
    return refusal;
  }
  const Change add = [&](const std::string& old_bytes, std::string& bytes, std::string& why) {
    // The records already there, as ZORV reads them.
    std::unordered_set<std::string> there;
    PieceVisitor reader([&there](const char* piece, size_t length, Place) {
      RecordLine record;
      if (read_record_line(piece, length, record)) there.insert(identity_of(record));
      return true;
    });
    read_pieces(old_bytes.data(), old_bytes.size(), reader);
    const std::string line_end = line_end_of(old_bytes);
    std::string added;
    count = MergeCount{};
    for (const RecordLine& record : records) {
      if (!there.insert(identity_of(record)).second) {
        ++count.already_there;
        continue;
      }
      const std::string line = line_of(record);
      if (line.empty()) {
        why =
            "a record cannot be written as a datebook line (" + std::string(text_of(record)) + ")";
        return WriteResult::refused;
      }
      added += line + line_end;
      ++count.added;
    }
    bytes = old_bytes;
    if (added.empty()) return WriteResult::written;
    // A last line without its line end gets one, so that the first new
    // record starts a line of its own.
    if (!bytes.empty() && bytes.back() != '\n') bytes += line_end;
    bytes += added;
    return WriteResult::written;
  };
  return change_datebook(path, add);
}

namespace {

const char* const sync_header_start = "# zorvbook import --sync writes this file from ";

// A physical line of a file: its text and its line end ("\n", "\r\n" or
// none, for a last line without one).
struct FileLine {
  std::string text;
  std::string end;
  bool is_record = false;
  RecordLine record;
};

std::vector<FileLine> file_lines(const std::string& bytes) {
  std::vector<FileLine> lines;
  for (size_t start = 0; start < bytes.size();) {
    const size_t feed = bytes.find('\n', start);
    FileLine line;
    if (feed == std::string::npos) {
      line.text = bytes.substr(start);
      start = bytes.size();
    } else {
      size_t end = feed;
      if (end > start && bytes[end - 1] == '\r') --end;
      line.text = bytes.substr(start, end - start);
      line.end = bytes.substr(end, feed + 1 - end);
      start = feed + 1;
    }
    // Read as ZORV reads it: its first piece, with the line feed when the
    // piece holds the whole line.
    std::string piece = line.text.substr(0, text_piece_max);
    if (piece.size() < text_piece_max && !line.end.empty()) piece += '\n';
    line.is_record = read_record_line(piece.data(), piece.size(), line.record);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The full content of a record: what a line of it shows.
auto full_key(const RecordLine& record) {
  return std::make_tuple(record.kind, record.month, record.day, record.year, record.hide_year,
                         std::string(text_of(record)));
}

}  // namespace

std::string sync_header(const std::vector<std::string>& inputs) {
  // ZORV reads a line of more than 254 characters in pieces: the header
  // keeps to fewer, naming as many inputs as fit.
  std::string header = sync_header_start;
  const std::string tail = "; edits to its records are replaced at the next sync";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string input = printable(inputs[i]);
    const std::string more = format(" and %zu more", inputs.size() - i);
    if (header.size() + input.size() + more.size() + tail.size() + 1 > 200) {
      header += i == 0 ? format("%zu inputs", inputs.size()) : more;
      break;
    }
    header += (i == 0 ? "" : " ") + input;
  }
  return header + tail;
}

bool is_sync_header(const std::string& line) {
  return line.compare(0, strlen(sync_header_start), sync_header_start) == 0;
}

WriteResult sync_into(const std::string& path, const std::string& header,
                      const std::vector<RecordLine>& records, SyncReport& report) {
  if (WriteResult refusal = refuse_records(path, records); refusal.status != WriteResult::written) {
    return refusal;
  }
  return change_datebook(path, [&](const std::string& old_bytes, std::string& bytes,
                                   std::string& why) {
    report = SyncReport{};
    const bool mark = old_bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::vector<FileLine> lines = file_lines(old_bytes.substr(mark ? 3 : 0));
    const bool has_header = !lines.empty() && is_sync_header(lines[0].text);
    if (!has_header &&
        std::any_of(lines.begin(), lines.end(), [](const FileLine& l) { return l.is_record; })) {
      why = path +
            " holds records that zorvbook import --sync did not write (its first line is not "
            "the one sync writes): sync into a new file, or use --into to add to this one";
      return WriteResult::failed;
    }
    const std::string line_end = line_end_of(old_bytes);

    // The records given, and those of the file: first the same ones, then
    // pairs of the same kind with the same text or the same date.
    std::vector<bool> given_used(records.size(), false);
    std::vector<int> file_to_given(lines.size(), -1);
    std::multimap<decltype(full_key(records[0])), size_t> by_content;
    for (size_t i = 0; i < records.size(); ++i) by_content.emplace(full_key(records[i]), i);
    for (size_t l = 0; l < lines.size(); ++l) {
      if (!lines[l].is_record) continue;
      auto found = by_content.find(full_key(lines[l].record));
      if (found == by_content.end()) continue;
      given_used[found->second] = true;
      file_to_given[l] = static_cast<int>(found->second);
      by_content.erase(found);
      ++report.kept;
    }
    const auto pair_by = [&](auto key_of) {
      std::multimap<decltype(key_of(records[0])), size_t> left;
      for (size_t i = 0; i < records.size(); ++i) {
        if (!given_used[i]) left.emplace(key_of(records[i]), i);
      }
      for (size_t l = 0; l < lines.size(); ++l) {
        if (!lines[l].is_record || file_to_given[l] >= 0) continue;
        auto found = left.find(key_of(lines[l].record));
        if (found == left.end()) continue;
        const RecordLine& given = records[found->second];
        given_used[found->second] = true;
        file_to_given[l] = static_cast<int>(found->second);
        report.changed.emplace_back(lines[l].text, line_of(given));
        lines[l].text = line_of(given);
        left.erase(found);
      }
    };
    pair_by([](const RecordLine& r) { return std::make_tuple(r.kind, std::string(text_of(r))); });
    pair_by([](const RecordLine& r) { return std::make_tuple(r.kind, r.month, r.day); });

    bytes = mark ? "\xEF\xBB\xBF" : "";
    bytes += header + (has_header && !lines[0].end.empty() ? lines[0].end : line_end);
    for (size_t l = has_header ? 1 : 0; l < lines.size(); ++l) {
      if (lines[l].is_record && file_to_given[l] < 0) {
        report.removed.push_back(lines[l].text);
        continue;
      }
      bytes += lines[l].text;
      bytes += lines[l].end.empty() ? line_end : lines[l].end;
    }
    for (size_t i = 0; i < records.size(); ++i) {
      if (given_used[i]) continue;
      const std::string line = line_of(records[i]);
      if (line.empty()) {
        why = "a record cannot be written as a datebook line (" + std::string(text_of(records[i])) +
              ")";
        return WriteResult::refused;
      }
      report.added.push_back(line);
      bytes += line + line_end;
    }
    // A file whose records and header are as they were keeps its bytes,
    // a missing line end at its end included.
    if (report.added.empty() && report.changed.empty() && report.removed.empty() && has_header &&
        lines[0].text == header) {
      bytes = old_bytes;
    }
    return WriteResult::written;
  });
}

}  // namespace zorv
