// The copy a write in place keeps beside a datebook before it touches it,
// as editors keep a backup: the bytes it is about to overwrite. A writer
// stopped half-way (killed, or the machine gone) leaves the copy behind,
// and the next writer of the file puts those bytes back before anything
// else, so that the file is never left half old and half new.
//
// The copy is the file ".NAME.zorvbook-journal" beside the datebook NAME:
// a first line that says what it is, the file it belongs to (device and
// inode), where the overwritten bytes start and the file's sizes before
// and after, a checksum of those bytes, an empty line, then the bytes.
#ifndef ZORV_WRITING_JOURNAL_H
#define ZORV_WRITING_JOURNAL_H

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "book/own_files.h"

namespace zorv {

/// What a journal holds.
struct Journal {
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t at = 0;        // where the overwritten bytes start
  uint64_t old_size = 0;  // the file's size before the write
  uint64_t new_size = 0;  // and after it
  std::string old_bytes;  // the bytes from at to old_size, before the write
};

/// The journal as its file holds it.
std::string journal_text(const Journal& journal);

/// Reads a journal's text; false when it is not one whole journal.
bool parse_journal(std::string_view text, Journal& journal);

}  // namespace zorv

#endif  // ZORV_WRITING_JOURNAL_H
