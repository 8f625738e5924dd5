// Writing a datebook file so that nothing in it is ever lost, half-written
// or changed in owner, mode, attributes or identity, whatever stops the
// writer, and without two writers losing each other's lines.
//
// A change is made under two exclusive locks (flock()), held from reading
// the file to putting the new one in place: one on the file's directory,
// which keeps the writers of one name apart and covers making the file,
// and one on the file itself, which keeps apart the writers of all its
// names (hard links in other folders). No lock file is made.
//
// The new content goes to a temporary file beside the file, which takes
// the file's owner, group, mode and extended attributes (ACLs and security
// labels included) and is renamed over it: a writer stopped at any point
// leaves the old file or the new one. A file with more than one name, or
// whose owner, group or attributes the writer cannot give to another file,
// is written in place instead, so that it stays the one file it is: its
// room is reserved first, so that a full disk leaves it as it was, and the
// bytes it overwrites are first kept in a journal beside it
// (writing/journal.h), from which the next writer puts them back should
// this one be stopped half-way. Temporary files of writers that were
// killed are removed under the lock.
#ifndef ZORV_WRITING_FILE_WRITE_H
#define ZORV_WRITING_FILE_WRITE_H

#include <functional>
#include <string>

#include "book/outcome.h"
#include "datebook/format.h"

namespace zorv {

/// Computes the new content of a file from its old one ("" for a file that
/// does not exist yet): done, with new_bytes to write, or refused (what
/// was asked does not fit this file) or failed, the file left as it is.
using Change = std::function<Outcome(const std::string& old_bytes, std::string& new_bytes)>;

/// Refused, with why, for a file of a name that cannot take records: a
/// name ZORV never reads (it must end in .own, .all or a month's suffix,
/// and not start with a dot), or a path longer than ZORV opens.
Outcome check_target_name(const std::string& path);

/// Refused, with why, for a file of a name that never shows the record: a
/// record of another month in a month file.
Outcome check_target_record(const std::string& path, const RecordLine& record);

/// Changes the datebook file path: checks that it is one to write (its
/// name, a link that may be followed, a regular file, not read-only), then,
/// under the locks, puts back a write that was cut short, reads the file
/// and writes what change makes of it, if that differs. Returns ok (written
/// or unchanged), refused (nothing written) or failed (the file as it
/// was); notes say what was put back.
Outcome change_datebook(const std::string& path, const Change& change);

}  // namespace zorv

#endif  // ZORV_WRITING_FILE_WRITE_H
