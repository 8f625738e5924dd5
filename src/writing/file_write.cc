#include "writing/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "book/diagnostics.h"
#include "book/encoding.h"
#include "book/files.h"
#include "book/inputs.h"
#include "book/record_lines.h"
#include "book/unique_fd.h"
#include "date/names.h"
#include "datebook/library.h"
#include "writing/journal.h"
#include "writing/target.h"

namespace zorv {

namespace {

// How often a writer looks again when the file it waited for was replaced
// meanwhile by another writer.
constexpr int most_tries = 100;

std::string unchanged(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + strerror(error) + "; it is unchanged";
}

int lock(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool write_all_at(int fd, std::string_view bytes, uint64_t offset) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new temporary file beside NAME in dir, for writing only by its
// maker; its name in name_out.
int create_temporary(int dir, const std::string& name, std::string& name_out) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[temporary_random];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(rand());
    }
    name_out = temporary_prefix(name);
    for (const unsigned char r : random) name_out += letters[r % (sizeof letters - 1)];
    const int fd =
        openat(dir, name_out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes what writers of the same file left when they were killed (not
// their journal, which is put back first). Only ever called under the
// lock of the directory, when no writer of this name is at work.
void remove_left_over(int dir, const std::string& name) {
  const int listing_fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = fdopendir(listing_fd);
  if (listing == nullptr) {
    close(listing_fd);
    return;
  }
  const std::string prefix = temporary_prefix(name);
  std::vector<std::string> left;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view found(entry->d_name);
    if (found.size() == prefix.size() + temporary_random &&
        found.substr(0, prefix.size()) == prefix && found != journal_name(name)) {
      left.emplace_back(found);
    }
  }
  closedir(listing);
  for (const std::string& file : left) {
    struct stat status;
    if (fstatat(dir, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      unlinkat(dir, file.c_str(), 0);
    }
  }
}

// Gives the extended attributes of one file (ACLs and security labels
// among them) to another; false when one of them cannot be read or given.
bool copy_attributes(int from, int to) {
  ssize_t size = flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;  // a file system without them
  if (size == 0) return true;
  std::string names(static_cast<size_t>(size), '\0');
  size = flistxattr(from, names.data(), names.size());
  if (size < 0) return false;
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size();) {
    const char* attribute = names.c_str() + at;
    at += strlen(attribute) + 1;
    const ssize_t length = fgetxattr(from, attribute, nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<size_t>(length), '\0');
    const ssize_t got = fgetxattr(from, attribute, value.data(), value.size());
    if (got < 0) return false;
    if (fsetxattr(to, attribute, value.data(), static_cast<size_t>(got), 0) != 0) return false;
  }
  return true;
}

// Puts back the bytes that a write stopped half-way overwrote, from the
// journal beside the file, under both locks.
Outcome put_back(const Target& target, int fd, Outcome& notes) {
  const std::string name = journal_name(target.name);
  UniqueFd journal_fd(openat(target.dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!journal_fd) {
    if (errno == ENOENT) return Outcome::done();
    return Outcome::failure(unchanged("cannot read the journal of", target.path, errno));
  }
  std::string text;
  const WholeRead read = read_all(journal_fd.get(), text, input_size_max + 4096);
  Journal journal;
  if (read.status != WholeRead::read || !parse_journal(text, journal)) {
    return Outcome::refusal(target.path + " has a journal beside it (" + name +
                            ") that zorvbook cannot read: look at it, then remove it");
  }
  if (fd < 0 || journal.device != target.status.st_dev || journal.inode != target.status.st_ino) {
    // The file the write was cut short in is no longer there by this name.
    unlinkat(target.dir.get(), name.c_str(), 0);
    fsync(target.dir.get());
    notes.notes.push_back(target.path + ": removed " + name +
                          ", left by a write into a file that this name no longer holds");
    return Outcome::done();
  }
  if (!write_all_at(fd, journal.old_bytes, journal.at) ||
      ftruncate(fd, static_cast<off_t>(journal.old_size)) != 0 || fsync(fd) != 0) {
    return Outcome::failure("cannot put back " + target.path + " from " + name + ": " +
                            strerror(errno));
  }
  if (unlinkat(target.dir.get(), name.c_str(), 0) != 0) {
    return Outcome::failure("cannot remove " + name + " beside " + target.path + ": " +
                            strerror(errno));
  }
  fsync(target.dir.get());
  notes.notes.push_back(target.path +
                        ": the last write into it was cut short; it is back as it was before "
                        "that write (from " +
                        name + ")");
  return Outcome::done();
}

// Writes bytes to a temporary file beside the file, with its owner, group,
// mode and attributes, and renames it over the file (or to its name, for a
// new one). Sets in_place (and writes nothing) when the file's owner,
// group or attributes cannot be given to another file.
Outcome replace(const Target& target, int old_fd, const std::string& bytes, bool& in_place) {
  std::string temporary;
  UniqueFd fd(create_temporary(target.dir.get(), target.name, temporary));
  if (!fd) return Outcome::failure(unchanged("cannot write beside", target.path, errno));
  const int dir = target.dir.get();
  const auto give_up = [&](int error, const char* what) {
    fd.reset();
    unlinkat(dir, temporary.c_str(), 0);
    return Outcome::failure(unchanged(what, target.path, error));
  };
  mode_t mode;
  if (target.exists) {
    const struct stat& old = target.status;
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
      in_place = true;
    }
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (!in_place && fchmod(fd.get(), mode) != 0) return give_up(errno, "cannot write");
  // After the owner and mode: an ACL's mask is the group bits of the mode.
  if (!in_place && target.exists && !copy_attributes(old_fd, fd.get())) in_place = true;
  if (in_place) {
    fd.reset();
    unlinkat(dir, temporary.c_str(), 0);
    return Outcome::done();
  }
  if (!write_all_at(fd.get(), bytes, 0) || fsync(fd.get()) != 0) {
    return give_up(errno, "cannot write");
  }
  if (const int error = fd.close(); error != 0) {
    unlinkat(dir, temporary.c_str(), 0);
    return Outcome::failure(unchanged("cannot write", target.path, error));
  }
  // A new file never replaces one that appeared meanwhile.
  int renamed = target.exists
                    ? renameat(dir, temporary.c_str(), dir, target.name.c_str())
                    : renameat2(dir, temporary.c_str(), dir, target.name.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && !target.exists && (errno == EINVAL || errno == ENOSYS)) {
    renamed = linkat(dir, temporary.c_str(), dir, target.name.c_str(), 0);
    if (renamed == 0) unlinkat(dir, temporary.c_str(), 0);
  }
  if (renamed != 0) {
    const int error = errno;
    unlinkat(dir, temporary.c_str(), 0);
    return Outcome::failure(unchanged("cannot replace", target.path, error));
  }
  fsync(dir);  // the rename itself, on the disk
  return Outcome::done();
}

// The bytes at the start that two texts share.
size_t common_start(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Writes bytes over the file in place: it stays the same file, with all
// its names. Only what differs is written, after the bytes it overwrites
// are kept in the journal.
Outcome write_in_place(const Target& target, int fd, const std::string& old_bytes,
                       const std::string& bytes) {
  const int dir = target.dir.get();
  // Room for the new bytes before anything is written, without making the
  // file longer: a full disk or the size limit stops the write here.
  if (bytes.size() > old_bytes.size() &&
      fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    return Outcome::failure(unchanged("cannot write", target.path, errno));
  }
  Journal journal;
  journal.device = target.status.st_dev;
  journal.inode = target.status.st_ino;
  journal.at = common_start(old_bytes, bytes);
  journal.old_size = old_bytes.size();
  journal.new_size = bytes.size();
  journal.old_bytes = old_bytes.substr(journal.at);
  const std::string name = journal_name(target.name);
  {
    std::string temporary;
    UniqueFd copy(create_temporary(dir, target.name, temporary));
    if (!copy) return Outcome::failure(unchanged("cannot write beside", target.path, errno));
    const std::string text = journal_text(journal);
    int error = 0;
    if (!write_all_at(copy.get(), text, 0) || fsync(copy.get()) != 0) error = errno;
    if (error == 0) error = copy.close();
    if (error == 0 && renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) error = errno;
    if (error != 0) {
      unlinkat(dir, temporary.c_str(), 0);
      return Outcome::failure(unchanged("cannot write beside", target.path, error));
    }
    if (fsync(dir) != 0) {
      error = errno;
      unlinkat(dir, name.c_str(), 0);
      return Outcome::failure(unchanged("cannot write beside", target.path, error));
    }
  }
  const std::string_view tail = std::string_view(bytes).substr(journal.at);
  const bool written =
      write_all_at(fd, tail, journal.at) &&
      (bytes.size() >= old_bytes.size() || ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) &&
      fsync(fd) == 0 && unlinkat(dir, name.c_str(), 0) == 0;
  if (written) {
    fsync(dir);
    return Outcome::done();
  }
  const int error = errno;
  // Put the old bytes back; their room is there.
  if (write_all_at(fd, journal.old_bytes, journal.at) &&
      ftruncate(fd, static_cast<off_t>(old_bytes.size())) == 0 && fsync(fd) == 0 &&
      (unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT)) {
    fsync(dir);
    return Outcome::failure(unchanged("cannot write", target.path, error));
  }
  return Outcome::failure("cannot write " + target.path + ": " + strerror(error) +
                          "; the next zorvbook command that writes it puts it back as it was, "
                          "from " +
                          name);
}

// The checks that do not need the locks, made again once they are held.
Outcome check_target(const Target& target) {
  if (!target.exists) return Outcome::done();
  if ((target.status.st_mode & 0222) == 0) {
    return Outcome::refusal(target.path + " is read-only (mode " +
                            format("%04o", target.status.st_mode & 07777) +
                            "): make it writable to add to it");
  }
  if (faccessat(target.dir.get(), target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) !=
      0) {
    return Outcome::refusal("you may not write " + target.path + ": " + strerror(errno));
  }
  return Outcome::done();
}

}  // namespace

std::string target_name_problem(const std::string& path) {
  if (path.empty()) return path_problem(path);
  const std::string name = file_name(path);
  if (is_datebook_name(name.c_str())) return "";
  return "ZORV never reads a file named " + name +
         (name.empty() || name[0] == '.' ? " (its name starts with a dot, or it has none)" : "") +
         ": name it so that it ends in .own, .all or a month (.Jan to .Dec)";
}

std::string target_record_problem(const std::string& path, const RecordLine& record) {
  const int32_t month = suffix_month(file_name(path).c_str());
  if (is_ever_shown(month, record)) return "";
  return format("%s is read only in %s, so it never shows the record for %d %s (%s)", path.c_str(),
                english_month(month), record.day, english_month(record.month),
                std::string(text_of(record)).c_str());
}

Outcome change_datebook(const std::string& path, const Change& change) {
  if (const std::string problem = target_name_problem(path); !problem.empty()) {
    return Outcome::refusal(problem);
  }
  Outcome notes;
  for (int attempt = 0;; ++attempt) {
    Target target;
    if (Outcome found = find_target(path, target); !found.is_ok()) return found;
    if (Outcome fit = check_target(target); !fit.is_ok()) return fit;

    if (const int error = lock(target.dir.get()); error != 0) {
      return Outcome::failure(unchanged("cannot lock the folder of", path, error));
    }
    UniqueFd fd;
    if (target.exists) {
      fd.reset(openat(target.dir.get(), target.name.c_str(),
                      O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (!fd && errno != ENOENT && errno != ELOOP) {
        return Outcome::failure(unchanged("cannot read", path, errno));
      }
      struct stat opened;
      if (fd && fstat(fd.get(), &opened) == 0 && opened.st_dev == target.status.st_dev &&
          opened.st_ino == target.status.st_ino) {
        if (const int error = lock(fd.get()); error != 0) {
          return Outcome::failure(unchanged("cannot lock", path, error));
        }
        // What another writer, through another name, may have done while
        // this one waited: the file it did it to is what counts.
        if (fstat(fd.get(), &target.status) != 0) {
          return Outcome::failure(unchanged("cannot read", path, errno));
        }
      } else {
        fd.reset();
      }
    }
    // Another writer may have replaced the file while this one waited.
    if ((target.exists && !fd) || !target_unchanged(target)) {
      if (attempt == most_tries) {
        return Outcome::failure("cannot write " + path +
                                ": another program keeps replacing it; it is unchanged");
      }
      continue;
    }
    if (Outcome fit = check_target(target); !fit.is_ok()) return fit;
    remove_left_over(target.dir.get(), target.name);
    if (Outcome back = put_back(target, fd.get(), notes); !back.is_ok()) {
      back.notes = notes.notes;
      return back;
    }
    if (fd && fstat(fd.get(), &target.status) != 0) {
      return Outcome::failure(unchanged("cannot read", path, errno));
    }

    std::string old_bytes;
    if (fd) {
      if (target.status.st_size > static_cast<off_t>(input_size_max)) {
        return Outcome::refusal(path + " is larger than " + size_text(input_size_max) +
                                ": it is not a datebook zorvbook writes");
      }
      const WholeRead read = read_all(fd.get(), old_bytes);
      if (read.status == WholeRead::too_large) {
        return Outcome::refusal(path + " is larger than " + size_text(input_size_max) +
                                ": it is not a datebook zorvbook writes");
      }
      if (read.status == WholeRead::failed) {
        return Outcome::failure(unchanged("cannot read", path, read.error));
      }
    }
    const auto with_notes = [&notes](Outcome outcome) {
      outcome.notes.insert(outcome.notes.begin(), notes.notes.begin(), notes.notes.end());
      return outcome;
    };
    if (const std::string problem = datebook_content_problem(old_bytes); !problem.empty()) {
      return with_notes(Outcome::refusal(path + ": " + problem));
    }
    std::string bytes;
    const ChangeResult changed = change(old_bytes, bytes);
    if (changed.step != ChangeResult::go_on) {
      return with_notes(changed.step == ChangeResult::refuse ? Outcome::refusal(changed.why)
                                                             : Outcome::failure(changed.why));
    }
    if (target.exists && bytes == old_bytes) return with_notes(Outcome::done());

    bool in_place = target.exists && target.status.st_nlink > 1;
    if (!in_place) {
      Outcome replaced = replace(target, fd.get(), bytes, in_place);
      if (!in_place) return with_notes(std::move(replaced));
    }
    return with_notes(write_in_place(target, fd.get(), old_bytes, bytes));
  }
}

}  // namespace zorv
