/*
 * Reads a directory into two growing arrays, one of small entries and one of names packed end to
 * end with their terminators, then sorts the entries. An entry refers to its name by offset, so
 * the names can move when their array grows, and sorting leaves them in place. Each call to list
 * first clears the previous result and closes its directory, but keeps the arrays' memory for
 * reuse.
 */
#include "platform/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"

namespace zorv {

namespace {

// The kernel's d_type settles most cases without another system call. Links, and file systems that
// report no type, need fstatat, which follows links with flags 0; a dangling or looping link makes
// it fail and counts as other.
EntryType type_of(int dir_fd, const struct dirent64* entry) {
  switch (entry->d_type) {
    case DT_REG: return EntryType::file;
    case DT_DIR: return EntryType::directory;
    case DT_LNK:
    case DT_UNKNOWN: break;
    default: return EntryType::other;
  }
  struct stat status;
  if (fstatat(dir_fd, entry->d_name, &status, 0) != 0) return EntryType::other;
  if (S_ISREG(status.st_mode)) return EntryType::file;
  if (S_ISDIR(status.st_mode)) return EntryType::directory;
  return EntryType::other;
}

}  // namespace

bool has_suffix(const char* name, const char* suffix) {
  const size_t name_length = strlen(name);
  const size_t suffix_length = strlen(suffix);
  // The dot needs a byte of its own, so "own" does not have the suffix "own". For "a.own" the dot
  // is looked for at 5 - 3 - 1 = 1.
  if (name_length < suffix_length + 1) return false;
  const char* dot = name + name_length - suffix_length - 1;
  return *dot == '.' && equal_ignoring_case(dot + 1, suffix, suffix_length);
}

bool name_before(const char* a, const char* b) {
  size_t i = 0;
  for (; a[i] != '\0' && b[i] != '\0'; ++i) {
    // Without the cast, bytes above 127 would be negative where char is signed and sort before
    // ASCII.
    const unsigned char x = static_cast<unsigned char>(to_ascii_lower(a[i]));
    const unsigned char y = static_cast<unsigned char>(to_ascii_lower(b[i]));
    if (x != y) return x < y;
  }
  if (a[i] != b[i]) return a[i] == '\0';  // the shorter name first
  return strcmp(a, b) < 0;                // compares bytes as unsigned
}

DirListing::~DirListing() {
  clear();
  free(names_);
  free(entries_);
}

void DirListing::clear() {
  count_ = 0;
  names_used_ = 0;
  if (dir_fd_ >= 0) close(dir_fd_);
  dir_fd_ = -1;
}

// Must succeed before an entry is written. A failed realloc leaves the old block in place and its
// member unchanged, so the destructor can still free it. Room doubles until it suffices: with 1000
// of 1024 bytes used, 30 more lead to 2048.
bool DirListing::grow(size_t name_bytes) {
  if (count_ == entries_room_) {
    const size_t room = entries_room_ == 0 ? 64 : entries_room_ * 2;
    void* more = realloc(entries_, room * sizeof(Entry));
    if (more == nullptr) return false;
    entries_ = static_cast<Entry*>(more);
    entries_room_ = room;
  }
  if (names_used_ + name_bytes > names_room_) {
    size_t room = names_room_ == 0 ? 1024 : names_room_ * 2;
    while (room < names_used_ + name_bytes) room *= 2;
    void* more = realloc(names_, room);
    if (more == nullptr) return false;
    names_ = static_cast<char*>(more);
    names_room_ = room;
  }
  return true;
}

int DirListing::list(const char* dir, const char* const* suffixes, size_t suffix_count) {
  clear();
  int fd;
  do {
    fd = open(dir[0] != '\0' ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno != 0 ? errno : EIO;
  // Stored at once, so that clear() closes it on the error path below.
  dir_fd_ = fd;
  // The entries straight from the kernel (glibc's getdents64()) into a
  // buffer on the stack, not through opendir(), whose buffer is the first
  // thing a run would take from the heap.
  alignas(struct dirent64) char buffer[8192];
  int error = 0;
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    for (ssize_t at = 0; at < got && error == 0;) {
      const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      // Advanced before the tests below, since a continue would otherwise read the same record
      // again without end.
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
      size_t suffix = 0;
      if (suffixes != nullptr) {
        while (suffix < suffix_count && !has_suffix(name, suffixes[suffix])) ++suffix;
        if (suffix == suffix_count || name[0] == '.') continue;
      }
      const size_t bytes = strlen(name) + 1;
      if (!grow(bytes)) {
        error = ENOMEM;
        break;
      }
      // The offset is taken before names_used_ moves past the new name. type_of runs after the
      // suffix filter, so rejected names cost no fstatat.
      entries_[count_++] = Entry{static_cast<uint32_t>(names_used_), type_of(fd, entry),
                                 static_cast<uint8_t>(suffix)};
      memcpy(names_ + names_used_, name, bytes);
      names_used_ += bytes;
    }
    // The break above leaves just the inner loop; this one ends the reading.
    if (error != 0) break;
  }
  if (error != 0) {
    // Drops the entries read so far, so a failure does not leave a partial listing.
    clear();
    return error;
  }
  if (count_ < 2) return 0;  // nothing to sort
  // The same order as name_before(), by strcmp() on the names folded to
  // lower case once, rather than folding both names at every comparison.
  char* folded = static_cast<char*>(malloc(names_used_ + 1));
  // Running out of memory here costs speed, not the result: the names are folded at each
  // comparison instead.
  if (folded == nullptr) {
    std::sort(entries_, entries_ + count_, [this](const Entry& a, const Entry& b) {
      return name_before(names_ + a.offset, names_ + b.offset);
    });
  } else {
    // Folding keeps every length and leaves terminators alone, so the same offsets fit both
    // buffers.
    for (size_t i = 0; i < names_used_; ++i) folded[i] = to_ascii_lower(names_[i]);
    std::sort(entries_, entries_ + count_, [this, folded](const Entry& a, const Entry& b) {
      const int order = strcmp(folded + a.offset, folded + b.offset);
      return order != 0 ? order < 0 : strcmp(names_ + a.offset, names_ + b.offset) < 0;
    });
    free(folded);
  }
  return 0;
}

bool DirListing::is_datebook(size_t i, const char* suffix) const {
  const char* n = name(i);
  return type(i) == EntryType::file && n[0] != '.' && has_suffix(n, suffix);
}

}  // namespace zorv
