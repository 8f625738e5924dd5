// import --into: records added to a datebook, each only once.
#ifndef ZORV_WRITING_MERGE_H
#define ZORV_WRITING_MERGE_H

#include <cstddef>
#include <string>
#include <vector>

#include "book/outcome.h"
#include "book/record_lines.h"
#include "datebook/format.h"

namespace zorv {

struct MergeCount {
  size_t added = 0;
  size_t already_there = 0;
  /// The records the file holds with other attribute lines: left as they
  /// are, each as its lines.
  std::vector<std::string> held_otherwise;
};

/// Adds the records that the datebook file does not hold yet (same kind,
/// month, day and text, as ZORV reads its lines), each with its attribute
/// lines, after its lines, which
/// stay as they are, in its line ends and its encoding. Refused, with
/// nothing written: a record the file's name never shows, a file that sync
/// writes, a text the file's encoding cannot hold.
Outcome merge_into(const std::string& path, const std::vector<BookRecord>& records,
                   MergeCount& count);

/// Refused, with why, when nothing but sync writes records into a file
/// with these bytes: its first line is the one sync writes.
Outcome check_synced_file(const std::string& path, const std::string& bytes);

/// The record as the file holds it: its text in the file's encoding (the
/// text of a record given is UTF-8). Refused, with why, when the encoding
/// has no character for part of it.
Outcome record_in_file_encoding(const RecordLine& record, const std::string& path,
                                const std::string& file_bytes, RecordLine& out);

}  // namespace zorv

#endif  // ZORV_WRITING_MERGE_H
