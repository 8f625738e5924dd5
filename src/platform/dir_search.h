// Finds the datebook files of a directory by their extension.
#ifndef ZORV_PLATFORM_DIR_SEARCH_H
#define ZORV_PLATFORM_DIR_SEARCH_H

#include <string>
#include <vector>

/// The ordinary files of a directory whose names end in "." and a suffix,
/// compared without regard to ASCII case. Ordinary files are regular files
/// once symbolic links are followed: directories, devices, FIFOs, sockets and
/// dangling links are left out, and so are names that begin with ".". The
/// names come sorted without regard to case, ties in byte order. A directory
/// that does not exist or cannot be read yields nothing.
class SuffixSearch {
 public:
  /// dir is the directory as the system spells it; "" is the current one.
  SuffixSearch(const char* dir, const char* suffix);

  /// The next file name, or null after the last. Valid until the search ends.
  const char* next();

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
};

/// Orders two names without regard to ASCII case, ties in byte order.
bool name_before(const std::string& a, const std::string& b);

#endif  // ZORV_PLATFORM_DIR_SEARCH_H
