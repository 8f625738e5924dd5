/*
 * Lists a directory once, in the constructor, and serves the result from memory. Each entry passes
 * the tests on its name before the test of its type, which may cost a system call. The names left
 * are sorted by name_before, and next() then walks them by index.
 */
#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"

namespace {

bool has_suffix(const char* name, const char* suffix) {
  const size_t name_length = strlen(name);
  const size_t suffix_length = strlen(suffix);
  // The extra one is for the dot: "own" needs four characters, so a file named just "own" stops
  // here and dot never points before the name.
  if (name_length < suffix_length + 1) return false;
  const char* dot = name + name_length - suffix_length - 1;
  return *dot == '.' && equal_ignoring_case(dot + 1, suffix, suffix_length);
}

// A regular file once links are followed; a dangling link or a loop is not.
bool is_ordinary_file(int dir_fd, const struct dirent* entry) {
  if (entry->d_type == DT_REG) return true;
  // Some file systems report no type, so DT_UNKNOWN is settled by fstatat, as links are.
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
  struct stat status;
  return fstatat(dir_fd, entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool name_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(to_ascii_lower(a[i]));
    const unsigned char y = static_cast<unsigned char>(to_ascii_lower(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Reached only by names equal but for case, which std::sort could otherwise leave in either
  // order.
  return a < b;  // std::string compares bytes as unsigned
}

SuffixSearch::SuffixSearch(const char* dir, const char* suffix) {
  DIR* directory = opendir(dir[0] != '\0' ? dir : ".");
  if (directory == nullptr) return;
  const int dir_fd = dirfd(directory);
  while (const struct dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
    if (!has_suffix(entry->d_name, suffix)) continue;
    if (!is_ordinary_file(dir_fd, entry)) continue;
    names_.emplace_back(entry->d_name);
  }
  closedir(directory);
  std::sort(names_.begin(), names_.end(), name_before);
}

const char* SuffixSearch::next() {
  return next_ < names_.size() ? names_[next_++].c_str() : nullptr;
}
