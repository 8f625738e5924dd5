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
#include "book/journal.h"
#include "book/own_files.h"
#include "book/record_lines.h"
#include "book/unique_fd.h"
#include "date/names.h"
#include "datebook/library.h"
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

// Puts back the bytes that a write stopped half-way overwrote, under both
// locks, when its journal may be trusted (book/journal.h); refuses, the
// file and the journal as they are, when it may not.
Outcome put_back(const Target& target, int fd, Outcome& notes) {
  // A file may need more than one: a journal of its own, and one left
  // through another name.
  struct stat status = target.status;
  for (int round = 0; round < 4; ++round) {
    JournalFinding found = find_journal(target.dir.get(), target.name, target.path, fd, status);
    if (found.verdict == JournalFinding::none) return Outcome::done();
    if (found.verdict == JournalFinding::refused || fd < 0) {
      if (fd < 0 && found.verdict != JournalFinding::refused) {
        found.why = "its journal belongs to a file that this name no longer holds";
      }
      return Outcome::refusal(target.path +
                              ": a write into it was cut short, and zorvbook will "
                              "not put it back: " +
                              found.why +
                              (found.journal_path.empty() ? "" : " (" + found.journal_path + ")") +
                              "; " + found.advice);
    }
    const Journal& journal = found.journal;
    if (found.verdict == JournalFinding::finished) {
      if (unlinkat(found.journal_dir.get(), found.journal_entry.c_str(), 0) != 0 &&
          errno != ENOENT) {
        return Outcome::failure("cannot remove " + found.journal_path + " beside " + target.path +
                                ": " + strerror(errno));
      }
      fsync(found.journal_dir.get());
      notes.notes.push_back(target.path + ": removed " + found.journal_path +
                            ", left by a write into it that had finished");
      continue;
    }
    if (!write_all_at(fd, journal.old_bytes, journal.at) ||
        ftruncate(fd, static_cast<off_t>(journal.old_size)) != 0 || fsync(fd) != 0) {
      return Outcome::failure("cannot put back " + target.path + " from " + found.journal_path +
                              ": " + strerror(errno));
    }
    // The mark goes first: a mark always has its journal.
    if (found.marked && fremovexattr(fd, journal_mark) != 0 && errno != ENODATA) {
      return Outcome::failure("cannot put back " + target.path + ": " + strerror(errno));
    }
    if (unlinkat(found.journal_dir.get(), found.journal_entry.c_str(), 0) != 0 && errno != ENOENT) {
      return Outcome::failure("cannot remove " + found.journal_path + " beside " + target.path +
                              ": " + strerror(errno));
    }
    fsync(found.journal_dir.get());
    notes.notes.push_back(target.path +
                          ": the last write into it was cut short; it is back as it was before "
                          "that write (from " +
                          found.journal_path + ")");
    if (fstat(fd, &status) != 0) {
      return Outcome::failure(unchanged("cannot read", target.path, errno));
    }
  }
  return Outcome::done();
}

// True when the name still holds the file as it was read: the same file,
// its size and its time of change (a rename changes the time of change of
// the file renamed, a write its time of modification).
bool same_as_read(const struct stat& now, const struct stat& read) {
  return now.st_dev == read.st_dev && now.st_ino == read.st_ino && now.st_size == read.st_size &&
         now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec;
}

// Writes bytes to a temporary file beside the file, with its owner, group,
// mode and attributes, and renames it over the file (or to its name, for a
// new one). Sets in_place (and writes nothing) when the file's owner,
// group or attributes cannot be given to another file, and again (having
// written nothing) when the name no longer holds the file as it was read.
Outcome replace(const Target& target, int old_fd, const std::string& bytes, bool& in_place,
                bool& again) {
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
  struct stat written;
  if (!write_all_at(fd.get(), bytes, 0) || fsync(fd.get()) != 0 || fstat(fd.get(), &written) != 0) {
    return give_up(errno, "cannot write");
  }
  if (const int error = fd.close(); error != 0) {
    unlinkat(dir, temporary.c_str(), 0);
    return Outcome::failure(unchanged("cannot write", target.path, error));
  }
  if (!target.exists) {
    // A new file never replaces one that appeared meanwhile.
    int renamed = renameat2(dir, temporary.c_str(), dir, target.name.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
      renamed = linkat(dir, temporary.c_str(), dir, target.name.c_str(), 0);
      if (renamed == 0) unlinkat(dir, temporary.c_str(), 0);
    }
    if (renamed != 0) {
      const int error = errno;
      unlinkat(dir, temporary.c_str(), 0);
      if (error == EEXIST) {
        again = true;
        return Outcome::done();
      }
      return Outcome::failure(unchanged("cannot replace", target.path, error));
    }
    fsync(dir);
    return Outcome::done();
  }
  // Another program (an editor saving by renaming) may have put a file of
  // its own at the name since it was read: that file is never thrown away.
  // A look just before: another file there, and the change is made again
  // on it. Then the two are exchanged, and what comes out is looked at, for
  // a file put there between the look and the exchange: it goes back.
  struct stat there;
  if (fstatat(dir, target.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !same_as_read(there, target.status)) {
    unlinkat(dir, temporary.c_str(), 0);
    again = true;
    return Outcome::done();
  }
  if (renameat2(dir, temporary.c_str(), dir, target.name.c_str(), RENAME_EXCHANGE) != 0) {
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // No exchange on this file system: the look alone.
      if (renameat(dir, temporary.c_str(), dir, target.name.c_str()) == 0) {
        fsync(dir);
        return Outcome::done();
      }
      error = errno;
    }
    unlinkat(dir, temporary.c_str(), 0);
    return Outcome::failure(unchanged("cannot replace", target.path, error));
  }
  bool exchanged_back = false;
  for (int look = 0; look < 8; ++look) {
    struct stat out;
    if (fstatat(dir, temporary.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0) {
      return Outcome::failure("cannot replace " + target.path + ": " + strerror(errno));
    }
    if (out.st_dev == written.st_dev && out.st_ino == written.st_ino) {
      // Ours came back out: the name holds what the other program wrote.
      unlinkat(dir, temporary.c_str(), 0);
      again = true;
      return Outcome::done();
    }
    if (!exchanged_back && same_as_read(out, target.status)) {
      unlinkat(dir, temporary.c_str(), 0);
      fsync(dir);  // the rename itself, on the disk
      return Outcome::done();
    }
    exchanged_back = true;
    if (renameat2(dir, temporary.c_str(), dir, target.name.c_str(), RENAME_EXCHANGE) != 0) {
      return Outcome::failure("cannot write " + target.path +
                              ": another program wrote it meanwhile, and what it wrote is now " +
                              temporary + " beside it (" + strerror(errno) + ")");
    }
  }
  return Outcome::failure("cannot write " + target.path +
                          ": other programs keep replacing it; what one of them wrote may be " +
                          temporary + " beside it");
}

// The bytes at the start that two texts share.
size_t common_start(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The whole path of a file in the folder open as dir, for a mark that
// another name of the file is to find it by; "" when it cannot be told.
std::string whole_path(int dir, const std::string& name) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
  char path[4096];
  const ssize_t n = readlink(link, path, sizeof path);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path || path[0] != '/') return "";
  std::string whole(path, static_cast<size_t>(n));
  if (whole.back() != '/') whole += '/';
  return whole + name;
}

// Writes bytes over the file in place: it stays the same file, with all
// its names. Only what differs is written, after the bytes it overwrites
// and those it writes are kept in the journal, and the file marked with
// where the journal is, for its other names to see.
Outcome write_in_place(const Target& target, int fd, const std::string& old_bytes,
                       const std::string& bytes, bool& again) {
  const int dir = target.dir.get();
  // Another program may have written the file since it was read.
  struct stat now;
  if (fstat(fd, &now) != 0) return Outcome::failure(unchanged("cannot read", target.path, errno));
  if (!same_as_read(now, target.status)) {
    again = true;
    return Outcome::done();
  }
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
  journal.id = journal_id();
  journal.name = target.name;
  journal.at = common_start(old_bytes, bytes);
  journal.old_size = old_bytes.size();
  journal.new_size = bytes.size();
  journal.prefix = sha256_hex(std::string_view(old_bytes).substr(0, journal.at));
  journal.old_bytes = old_bytes.substr(journal.at);
  journal.new_bytes = bytes.substr(journal.at);
  const std::string name = journal_name(target.name);
  // The journal goes in whole or not at all: written beside, then renamed.
  const auto keep_journal = [&]() {
    std::string temporary;
    UniqueFd copy(create_temporary(dir, target.name, temporary));
    if (!copy) return errno;
    const std::string text = journal_text(journal);
    int error = 0;
    if (!write_all_at(copy.get(), text, 0) || fsync(copy.get()) != 0) error = errno;
    if (error == 0) error = copy.close();
    if (error == 0 && renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) error = errno;
    if (error != 0) {
      unlinkat(dir, temporary.c_str(), 0);
      return error;
    }
    if (fsync(dir) != 0) {
      error = errno;
      unlinkat(dir, name.c_str(), 0);
      return error;
    }
    return 0;
  };
  if (const int error = keep_journal(); error != 0) {
    return Outcome::failure(unchanged("cannot write beside", target.path, error));
  }
  // The mark, after the journal it names. Without it a writer through
  // another name would not see a write cut short here: a file with other
  // names is not written in place unmarked.
  const std::string mark = mark_text(journal.id, whole_path(dir, name));
  if (fsetxattr(fd, journal_mark, mark.data(), mark.size(), 0) != 0 || fsync(fd) != 0) {
    int error = errno;
    if (target.status.st_nlink == 1) {
      // The one name sees the journal: it says that the file has no mark.
      journal.marked = false;
      error = keep_journal();
      if (error != 0) unlinkat(dir, name.c_str(), 0);
    } else {
      fremovexattr(fd, journal_mark);
      unlinkat(dir, name.c_str(), 0);
      fsync(dir);
      return Outcome::failure("cannot write " + target.path +
                              " in place: it has other names (hard links), and its " +
                              "file system keeps no mark of a write under way for them to see (" +
                              strerror(error) + "); it is unchanged");
    }
    if (error != 0) return Outcome::failure(unchanged("cannot write beside", target.path, error));
  }
  const std::string_view tail = journal.new_bytes;
  const bool written =
      write_all_at(fd, tail, journal.at) &&
      (bytes.size() >= old_bytes.size() || ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) &&
      fsync(fd) == 0 &&
      (fremovexattr(fd, journal_mark) == 0 || errno == ENODATA || errno == ENOTSUP ||
       errno == EOPNOTSUPP) &&
      unlinkat(dir, name.c_str(), 0) == 0;
  if (written) {
    fsync(dir);
    return Outcome::done();
  }
  const int error = errno;
  // Put the old bytes back; their room is there.
  if (write_all_at(fd, journal.old_bytes, journal.at) &&
      ftruncate(fd, static_cast<off_t>(old_bytes.size())) == 0 && fsync(fd) == 0 &&
      (fremovexattr(fd, journal_mark) == 0 || errno == ENODATA || errno == ENOTSUP ||
       errno == EOPNOTSUPP) &&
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

Outcome check_target_name(const std::string& path) {
  if (path.empty()) return check_path(path);
  const std::string name = file_name(path);
  if (path.size() > path_max) {
    return Outcome::refusal(
        format("ZORV opens datebooks by paths of at most %zu bytes, and this one has %zu: it "
               "would never show what is written into it",
               path_max, path.size()));
  }
  if (is_datebook_name(name.c_str())) return Outcome::done();
  return Outcome::refusal(
      "ZORV never reads a file named " + name +
      (name.empty() || name[0] == '.' ? " (its name starts with a dot, or it has none)" : "") +
      ": name it so that it ends in .own, .all or a month (.Jan to .Dec)");
}

Outcome check_target_record(const std::string& path, const RecordLine& record) {
  const int32_t month = suffix_month(file_name(path).c_str());
  if (is_ever_shown(month, record)) return Outcome::done();
  return Outcome::refusal(
      format("%s is read only in %s, so it never shows the record for %d %s (%s)", path.c_str(),
             english_month(month), record.day, english_month(record.month),
             std::string(text_of(record)).c_str()));
}

Outcome change_datebook(const std::string& path, const Change& change) {
  if (Outcome problem = check_target_name(path); !problem.is_ok()) return problem;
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
      const Outcome read = read_all(fd.get(), old_bytes);
      if (read.status == Outcome::refused) {
        return Outcome::refusal(path + " is larger than " + size_text(input_size_max) +
                                ": it is not a datebook zorvbook writes");
      }
      if (!read.is_ok()) {
        return Outcome::failure("cannot read " + path + ": " + read.message + "; it is unchanged");
      }
    }
    const auto with_notes = [&notes](Outcome outcome) {
      outcome.notes.insert(outcome.notes.begin(), notes.notes.begin(), notes.notes.end());
      return outcome;
    };
    if (const Outcome problem = check_datebook_content(old_bytes); !problem.is_ok()) {
      return with_notes(Outcome::refusal(path + ": " + problem.message));
    }
    std::string bytes;
    if (Outcome changed = change(old_bytes, bytes); !changed.is_ok()) {
      return with_notes(std::move(changed));
    }
    if (target.exists && bytes == old_bytes) return with_notes(Outcome::done());

    bool in_place = target.exists && target.status.st_nlink > 1;
    bool again = false;
    Outcome written;
    if (!in_place) written = replace(target, fd.get(), bytes, in_place, again);
    if (in_place) written = write_in_place(target, fd.get(), old_bytes, bytes, again);
    if (!again) return with_notes(std::move(written));
    // The file changed under this writer: read it again and start over.
    if (attempt == most_tries) {
      return with_notes(Outcome::failure("cannot write " + path +
                                         ": another program keeps changing it; it is unchanged"));
    }
  }
}

}  // namespace zorv
