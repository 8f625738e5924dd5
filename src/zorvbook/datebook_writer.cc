#include "zorvbook/datebook_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "datebook/reader.h"
#include "zorvbook/inputs.h"
#include "zorvbook/records.h"

namespace zorv {

namespace {

bool write_all(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// What makes two records one (same_record()): kind, month, day and text.
std::string identity_of(const RecordLine& record) {
  char head[16];
  snprintf(head, sizeof head, "%c%d/%d|", kind_letter(record.kind), record.month, record.day);
  return head + std::string(text_of(record));
}

}  // namespace

std::string merge_into(const std::string& path, const std::vector<RecordLine>& records,
                       MergeCount& count) {
  // Write beside the file itself, not beside a link to it.
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  std::string existing, error;
  struct stat status;
  const bool exists = stat(target.c_str(), &status) == 0;
  if (exists && !read_input(target, existing, error)) return error;

  // The records already there, as ZORV reads them, and the file's line end.
  std::unordered_set<std::string> there;
  PieceVisitor reader([&there](const char* piece, size_t length, Place) {
    RecordLine record;
    if (read_record_line(piece, length, record)) there.insert(identity_of(record));
    return true;
  });
  read_pieces(existing.data(), existing.size(), reader);
  const std::string line_end = existing.find("\r\n") != std::string::npos ? "\r\n" : "\n";

  std::string added;
  for (const RecordLine& record : records) {
    if (!there.insert(identity_of(record)).second) {
      ++count.already_there;
      continue;
    }
    const std::string line = line_of(record);
    if (line.empty()) return "a record cannot be written as a datebook line; nothing is added";
    added += line + line_end;
    ++count.added;
  }
  if (added.empty()) return std::string();  // nothing to write: the file stays untouched
  // A last line without its line end gets one, so that the first new record
  // starts a line of its own.
  std::string content = existing;
  if (!content.empty() && content.back() != '\n') content += line_end;
  content += added;

  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = dir + "/." + base + ".zorvbook-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return "cannot write beside " + path + ": " + strerror(errno);
  const mode_t mode = exists ? (status.st_mode & 07777) : [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  const bool written = fchmod(fd, mode) == 0 && write_all(fd, content) && fsync(fd) == 0;
  const int write_error = errno;
  if (close(fd) != 0 || !written) {
    unlink(temporary.c_str());
    return "cannot write " + path + ": " + strerror(written ? errno : write_error) +
           "; it is unchanged";
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    const int rename_error = errno;
    unlink(temporary.c_str());
    return "cannot replace " + path + ": " + strerror(rename_error) + "; it is unchanged";
  }
  return std::string();
}

}  // namespace zorv
