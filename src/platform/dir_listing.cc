#include "platform/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"

namespace zorv {

namespace {

EntryType type_of(int dir_fd, const struct dirent* entry) {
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
  if (name_length < suffix_length + 1) return false;
  const char* dot = name + name_length - suffix_length - 1;
  return *dot == '.' && equal_ignoring_case(dot + 1, suffix, suffix_length);
}

bool name_before(const char* a, const char* b) {
  size_t i = 0;
  for (; a[i] != '\0' && b[i] != '\0'; ++i) {
    const unsigned char x = static_cast<unsigned char>(to_ascii_lower(a[i]));
    const unsigned char y = static_cast<unsigned char>(to_ascii_lower(b[i]));
    if (x != y) return x < y;
  }
  if (a[i] != b[i]) return a[i] == '\0';  // the shorter name first
  return strcmp(a, b) < 0;                // compares bytes as unsigned
}

int DirListing::list(const char* dir) {
  names_.clear();
  entries_.clear();
  DIR* directory = opendir(dir[0] != '\0' ? dir : ".");
  if (directory == nullptr) return errno != 0 ? errno : EIO;
  const int dir_fd = dirfd(directory);
  int error = 0;
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    entries_.push_back(Entry{static_cast<uint32_t>(names_.size()), type_of(dir_fd, entry)});
    names_.append(name, strlen(name) + 1);
  }
  closedir(directory);
  if (error != 0) {
    names_.clear();
    entries_.clear();
    return error;
  }
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    return name_before(names_.data() + a.offset, names_.data() + b.offset);
  });
  return 0;
}

bool DirListing::is_datebook(size_t i, const char* suffix) const {
  const char* n = name(i);
  return type(i) == EntryType::file && n[0] != '.' && has_suffix(n, suffix);
}

}  // namespace zorv
