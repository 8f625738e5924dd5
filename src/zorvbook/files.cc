/*
 * Gives the subcommands whole files as bytes and library directories as listings. A failed read
 * leaves its cause in errno for the caller, while a failed listing is reported on diagnostics
 * here.
 */
#include "zorvbook/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "datebook/library.h"

namespace zorv {

bool read_whole_file(const std::string& path, std::string& bytes) {
  const int fd = path == "-" ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, which is the caller's only word on why the read failed.
      const int error = errno;
      if (fd != 0) close(fd);
      errno = error;
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  if (fd != 0) close(fd);
  return true;
}

bool list_library(const std::string& path, DirListing& listing, std::string& dir,
                  Diagnostics& diagnostics) {
  dir = path;
  // Only a path that fits the fixed buffer goes through library_access_dir; a longer one just gets
  // its separator.
  if (dir.size() <= library_dir_max) {
    char access[library_dir_room];
    library_access_dir(path.c_str(), access);
    dir = access;
  } else if (dir.back() != '/') {
    dir += '/';
  }
  if (const int error = listing.list(dir.c_str()); error != 0) {
    diagnostics.report(Severity::error, path, 0, 0,
                       format("cannot read the directory: %s", strerror(error)));
    return false;
  }
  return true;
}

}  // namespace zorv
