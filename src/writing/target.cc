#include "writing/target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zorv {

namespace {

// The links a chain may have, as the kernel allows.
constexpr int most_links = 40;

// Splits a path into its directory ("." for none, "/" for the root) and
// its last name.
void split(const std::string& path, std::string& dir, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
    return;
  }
  dir = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

int open_directory(int at, const std::string& dir) {
  int fd;
  do {
    fd = openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

Outcome find_target(const std::string& path, Target& target) {
  target = Target{};
  target.path = path;
  std::string dir;
  split(path, dir, target.name);
  if (target.name.empty()) return Outcome::refusal(path + " names a directory, not a file");
  target.dir.reset(open_directory(AT_FDCWD, dir));
  if (!target.dir) {
    return Outcome::failure("cannot write beside " + path + ": " + strerror(errno) +
                            "; it is unchanged");
  }
  std::vector<uid_t> link_owners;
  for (;;) {
    struct stat status;
    if (fstatat(target.dir.get(), target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        return Outcome::failure("cannot read " + path + ": " + strerror(errno) +
                                "; it is unchanged");
      }
      if (!link_owners.empty()) {
        return Outcome::refusal(path +
                                " is a symbolic link to nothing: zorvbook does not put a file in "
                                "its place");
      }
      return Outcome::done();  // a new file
    }
    if (!S_ISLNK(status.st_mode)) {
      target.exists = true;
      target.status = status;
      break;
    }
    if (static_cast<int>(link_owners.size()) == most_links) {
      return Outcome::refusal(path +
                              " is a loop of symbolic links: zorvbook does not put a file in its "
                              "place");
    }
    link_owners.push_back(status.st_uid);
    std::string content(static_cast<size_t>(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
    const ssize_t n =
        readlinkat(target.dir.get(), target.name.c_str(), content.data(), content.size());
    if (n < 0 || static_cast<size_t>(n) >= content.size()) {
      return Outcome::failure("cannot read the link " + path + ": " +
                              strerror(n < 0 ? errno : ENAMETOOLONG) + "; it is unchanged");
    }
    content.resize(static_cast<size_t>(n));
    std::string next_dir;
    split(content, next_dir, target.name);
    if (target.name.empty()) return Outcome::refusal(path + " leads to a directory, not a file");
    // Relative to the link's own directory, as the kernel reads it.
    const int at = content[0] == '/' ? AT_FDCWD : target.dir.get();
    const int fd = content.find('/') == std::string::npos ? dup(target.dir.get())
                                                          : open_directory(at, next_dir);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) {
        return Outcome::refusal(path +
                                " is a symbolic link to nothing: zorvbook does not put a file in "
                                "its place");
      }
      return Outcome::failure("cannot follow the link " + path + ": " + strerror(errno) +
                              "; it is unchanged");
    }
    target.dir.reset(fd);
  }
  if (!S_ISREG(target.status.st_mode)) return Outcome::refusal(path + " is not a regular file");
  // The protected symlinks rule: a link is followed when it belongs to the
  // one who follows it or to the owner of what it leads to, so that no link
  // another user planted in a shared folder sends a write to a file of
  // one's own.
  const uid_t me = geteuid();
  for (const uid_t owner : link_owners) {
    if (owner != me && owner != target.status.st_uid) {
      return Outcome::refusal(
          path + " is a symbolic link that belongs to another user (uid " + std::to_string(owner) +
          ") and leads to a file of uid " + std::to_string(target.status.st_uid) +
          ": zorvbook follows a link only when it is yours or its file's owner's");
    }
  }
  return Outcome::done();
}

bool target_unchanged(const Target& target) {
  struct stat now;
  if (fstatat(target.dir.get(), target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    return !target.exists && errno == ENOENT;
  }
  return target.exists && now.st_dev == target.status.st_dev && now.st_ino == target.status.st_ino;
}

}  // namespace zorv
