#include "book/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "book/unique_fd.h"

namespace zorv {

Outcome read_all(int fd, std::string& bytes, size_t limit) {
  bytes.clear();  // its room stays: a caller may have reserved it
  constexpr size_t block = 1 << 16;
  for (;;) {
    // Room for a block in the string itself, so that nothing is copied
    // twice; one byte past the limit is enough to know there is more.
    const size_t at = bytes.size();
    const size_t want = std::min(block, limit + 1 - at);
    bytes.resize(at + want);
    const ssize_t n = read(fd, bytes.data() + at, want);
    if (n < 0 && errno == EINTR) {
      bytes.resize(at);
      continue;
    }
    if (n < 0) {
      const int error = errno;
      bytes.resize(at);
      return Outcome::failure(strerror(error));
    }
    bytes.resize(at + static_cast<size_t>(n));
    if (n == 0) return Outcome::done();
    if (bytes.size() > limit) {
      bytes.clear();
      bytes.shrink_to_fit();
      return Outcome::refusal("it holds more than " + size_text(limit));
    }
  }
}

std::string size_text(size_t bytes) {
  // A unit is used only when it divides evenly: 3 << 29 is no whole number of GiB and gives "1536
  // MiB", and 1500 gives "1500 bytes".
  if (bytes >= (size_t{1} << 30) && bytes % (size_t{1} << 30) == 0) {
    return std::to_string(bytes >> 30) + " GiB";
  }
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

Outcome read_input(const std::string& path, std::string& bytes, size_t limit) {
  const bool standard_input = path == "-";
  const std::string shown = standard_input ? "standard input" : path;
  if (!standard_input && path.empty()) return Outcome::failure("an empty path names no file");
  UniqueFd opened;
  if (!standard_input) {
    // Without waiting: a FIFO with no writer is refused, not waited on.
    opened.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!opened) return Outcome::failure("cannot read " + shown + ": " + strerror(errno));
    struct stat status;
    if (fstat(opened.get(), &status) != 0) {
      return Outcome::failure("cannot read " + shown + ": " + strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) return Outcome::failure(shown + " is a directory");
    if (!S_ISREG(status.st_mode)) {
      return Outcome::failure(shown +
                              " is not a regular file (a device, a FIFO or a socket): zorvbook "
                              "reads files, and standard input as -");
    }
    if (static_cast<unsigned long long>(status.st_size) > limit) {
      return Outcome::failure(shown + " is larger than " + size_text(limit) +
                              ": it is not a file zorvbook reads");
    }
    // Its room at once, and a block more to see its end: grown block by
    // block, a string would take up to twice the file.
    bytes.clear();
    bytes.reserve(static_cast<size_t>(status.st_size) + (size_t{1} << 16) + 1);
  }
  const Outcome read = read_all(standard_input ? STDIN_FILENO : opened.get(), bytes, limit);
  switch (read.status) {
    case Outcome::ok: return read;
    case Outcome::refused:
      return Outcome::failure(shown + " holds more than " + size_text(limit) +
                              ": it is not a file zorvbook reads");
    case Outcome::failed: break;
  }
  return Outcome::failure("cannot read " + shown + ": " + read.message);
}

}  // namespace zorv
