// Writing into a datebook file without ever leaving it lost, half-written
// or changed in owner, mode or identity, and without two writers losing
// each other's records.
//
// A change is made under an exclusive lock (flock()) on the file's
// directory, held from reading the file to putting the new one in place, so
// that two writers take turns; no lock file is made. The new content goes
// to a temporary file beside the file, which takes the file's owner, group
// and mode, and is renamed over it. A file with more than one name (hard
// links), or whose owner or group the writer cannot give to another file,
// is written in place instead, so that it stays the one file it is: its
// room is reserved first, so that a full disk leaves it as it was. A
// symbolic link is followed to the file it names; one to nothing, or a
// loop of links, is refused rather than replaced by a file. Temporary
// files that an earlier writer left, killed before it could remove them,
// are removed under the lock.
#ifndef ZORV_WRITING_FILE_WRITE_H
#define ZORV_WRITING_FILE_WRITE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "datebook/format.h"

namespace zorv {

/// How a change of a datebook file went.
struct WriteResult {
  enum Status {
    unchanged,  // nothing to write: the file is as it was, byte for byte
    written,
    refused,  // the file is not one to write records into: nothing written
    failed,   // it could not be written: it is as it was
  };
  Status status;
  std::string message;  // why, for refused and failed
};

/// Why a file of this name cannot take records, or "": a name ZORV never
/// reads (it must end in .own, .all or a month's suffix, and not start
/// with a dot).
std::string target_name_problem(const std::string& path);

/// Why a file of this name never shows the record, or "": a record of
/// another month in a month file.
std::string target_record_problem(const std::string& path, const RecordLine& record);

/// Why these bytes are not a datebook, or "": NUL bytes, or UTF-16 or
/// UTF-32.
std::string datebook_content_problem(const std::string& bytes);

/// Computes the new content of a file from its old one ("" for a file that
/// does not exist yet). Returns written to go on, or refused or failed with
/// the reason in why, to leave the file as it is.
using Change = std::function<WriteResult::Status(const std::string& old_bytes,
                                                 std::string& new_bytes, std::string& why)>;

/// Changes the datebook file path: checks that it is one to write (its
/// name, a link that names a file, not a directory, not read-only, its
/// content a datebook's), then, under the lock, reads it and writes what
/// change makes of it, if that differs.
WriteResult change_datebook(const std::string& path, const Change& change);

struct MergeCount {
  size_t added = 0;
  size_t already_there = 0;
};

/// Adds the records that the datebook file does not hold yet (same kind,
/// month, day and text, as ZORV reads its lines), after its lines, which
/// stay as they are, in its line ends. A record the file's name never shows
/// refuses the whole merge.
WriteResult merge_into(const std::string& path, const std::vector<RecordLine>& records,
                       MergeCount& count);

/// What a sync did to the records of a file, each as its line.
struct SyncReport {
  std::vector<std::string> added;
  std::vector<std::pair<std::string, std::string>> changed;  // from, to
  std::vector<std::string> removed;
  size_t kept = 0;
};

/// The first line of a file that sync writes, naming the inputs it is
/// written from.
std::string sync_header(const std::vector<std::string>& inputs);

/// True for a line that sync wrote first (whatever its inputs).
bool is_sync_header(const std::string& line);

/// Makes the datebook file hold exactly the records given, and first the
/// header line: a record of the file that is given stays as it is; one
/// given with another date, year or text (the same kind, and the same text
/// or the same date) is changed where it stands; the others go, and the
/// new ones are added at the end, in order. Comments, messages and blank
/// lines stay. A file that holds records but no sync header fails, so that
/// no records typed by hand are replaced.
WriteResult sync_into(const std::string& path, const std::string& header,
                      const std::vector<RecordLine>& records, SyncReport& report);

}  // namespace zorv

#endif  // ZORV_WRITING_FILE_WRITE_H
