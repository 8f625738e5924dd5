// The copy a write in place keeps beside a datebook before it touches it:
// the bytes it is about to overwrite, and the bytes it is about to write.
// A writer stopped half-way (killed, or the machine gone) leaves it behind,
// and the next writer of the file puts the old bytes back before anything
// else, so that the file is never left half old and half new.
//
// A journal is evidence, not an order. It is put back only when it is a
// regular file of the caller's or of the datebook's owner, names the very
// file (device and inode) it is found for, and the file is now in a state
// that the write it describes could have left: the same first bytes (by
// their SHA-256), its size between the sizes before and after, and every
// byte after them the old one or the new one at its place. Anything else
// (a file edited since, restored from a backup, a journal forged by
// another user, a FIFO, a link) is refused with its reason and the
// journal kept.
//
// The journal is the file ".NAME.zorvbook-journal" beside the name NAME
// that the write went through (shortened, with a hash of the name, where
// that would pass the 255 bytes a file name may have). So that a writer
// through another name of the file (a hard link, in this folder or
// another) sees it too, the file carries a mark while the write is under
// way: the extended attribute user.zorvbook.journal, which names the
// journal; it goes before the journal does.
#ifndef ZORV_BOOK_JOURNAL_H
#define ZORV_BOOK_JOURNAL_H

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "book/unique_fd.h"

namespace zorv {

/// The extended attribute that marks a file under a write in place.
constexpr const char* journal_mark = "user.zorvbook.journal";

/// No journal zorvbook writes is larger: the old and the new bytes of a
/// file of at most input_size_max (book/files.h), and its head.
constexpr size_t journal_size_max = (size_t{2} << 30) + 4096;

/// What a journal holds.
struct Journal {
  int version = 2;   // 1: written by an older zorvbook, without new_bytes and prefix
  dev_t device = 0;  // of the file written
  ino_t inode = 0;
  std::string id;         // random, also in the file's mark
  std::string name;       // the name the write went through
  bool marked = true;     // the file carries the mark while the write is under way
  uint64_t at = 0;        // where the overwritten bytes start
  uint64_t old_size = 0;  // the file's size before the write
  uint64_t new_size = 0;  // and after it
  std::string prefix;     // SHA-256 of the bytes before at (hex)
  std::string old_bytes;  // the bytes from at to old_size, before the write
  std::string new_bytes;  // the bytes from at to new_size, after it
};

/// The journal as its file holds it.
std::string journal_text(const Journal& journal);

/// Reads a journal's text; false when it is not one whole journal.
bool parse_journal(std::string_view text, Journal& journal);

/// SHA-256 of bytes, in hex.
std::string sha256_hex(std::string_view bytes);

/// Sixteen random hex digits, for a journal's id.
std::string journal_id();

/// The value of the mark for a journal of this id at this path.
std::string mark_text(const std::string& id, const std::string& journal_path);

/// True when the file's state (its bytes) is one that the write the
/// journal describes could have left, stopped anywhere or undone part way.
bool is_state_of(const Journal& journal, std::string_view file);

/// What the next writer of a file may do about a write cut short in it.
struct JournalFinding {
  enum Verdict {
    none,      // no journal and no mark: go on
    put_back,  // a journal that may be put back (journal, below)
    finished,  // a journal whose write had finished (or never began): to remove
    refused,   // a journal or a mark that must not be: why says so
  };
  Verdict verdict = none;
  std::string why;  // for refused: "was left by another user (uid 1001)" and the like
  std::string advice = "look at both, then remove the journal";  // for refused: what to do
  std::string journal_path;  // where the journal is, for messages
  UniqueFd journal_dir;      // the folder that holds it, and its name there
  std::string journal_entry;
  bool marked = false;  // the file carries the mark
  Journal journal;
};

/// Looks for a write cut short in the datebook open as file_fd (status
/// its fstat), found as name in dir and shown as shown_path: its mark, and
/// the journal beside this name. Reads the file (from offset 0, with
/// pread) only when there is a journal to judge.
JournalFinding find_journal(int dir, const std::string& name, const std::string& shown_path,
                            int file_fd, const struct stat& file);

}  // namespace zorv

#endif  // ZORV_BOOK_JOURNAL_H
