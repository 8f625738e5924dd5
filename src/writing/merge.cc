/*
 * Adds records to a datebook by computing its new bytes from its old ones in the function handed
 * to change_datebook. The records are first tested against the file's name; then a file that sync
 * writes is refused, the identities of the records already there are gathered, and each record
 * given is put in the file's encoding, looked up among them and, if new, turned into a line.
 */
#include "writing/merge.h"

#include <cstdio>
#include <unordered_set>

#include "book/encoding.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "datebook/reader.h"
#include "writing/datebook_lines.h"
#include "writing/file_write.h"
#include "writing/sync.h"

namespace zorv {

std::string synced_file_problem(const std::string& path, const std::string& bytes) {
  if (!starts_with_sync_header(bytes)) return "";
  return path +
         " is written by zorvbook import --sync, which would remove the lines added to it at "
         "its next sync: add them to another datebook beside it (ZORV reads every .own file "
         "there)";
}

bool record_in_file_encoding(const RecordLine& record, const std::string& path,
                             const std::string& file_bytes, RecordLine& out, std::string& why) {
  // Set before any test, so a UTF-8 file gets the record unchanged; after a false answer out still
  // holds the UTF-8 text.
  out = record;
  const TextEncoding encoding = text_encoding(file_bytes);
  if (encoding == TextEncoding::utf8) return true;
  std::string text;
  if (!in_encoding(text_of(record), encoding, text)) {
    why = path + " is in " + encoding_name(encoding) + ", which has no character for part of \"" +
          printable(text_of(record)) +
          "\": convert it to UTF-8 first (iconv -f WINDOWS-1252 -t UTF-8)";
    return false;
  }
  set_record_text(out, text.data(), text.size());
  return true;
}

Outcome merge_into(const std::string& path, const std::vector<RecordLine>& records,
                   MergeCount& count) {
  for (const RecordLine& record : records) {
    if (const std::string problem = target_record_problem(path, record); !problem.empty()) {
      return Outcome::refusal(problem);
    }
  }
  return change_datebook(path, [&](const std::string& old_bytes, std::string& bytes) {
    if (const std::string problem = synced_file_problem(path, old_bytes); !problem.empty()) {
      return ChangeResult::refusal(problem);
    }
    // The records already there, as ZORV reads them.
    std::unordered_set<std::string> there;
    PieceVisitor reader([&there](const char* piece, size_t length, Place) {
      RecordLine record;
      if (read_record_line(piece, length, record)) there.insert(record_identity(record));
      return true;
    });
    read_pieces(old_bytes.data(), old_bytes.size(), reader);
    std::vector<std::string> added;
    // The count starts anew with each run of this function, and a refusal further down leaves it
    // part way.
    count = MergeCount{};
    for (const RecordLine& given : records) {
      RecordLine record;
      std::string why;
      // Converted before the lookup, since the identities in there come from text in the file's
      // own encoding.
      if (!record_in_file_encoding(given, path, old_bytes, record, why)) {
        return ChangeResult::refusal(why);
      }
      // One insert both looks up and remembers, so repeats among the records given are caught too:
      // the same new record given twice counts one added and one already there.
      if (!there.insert(record_identity(record)).second) {
        ++count.already_there;
        continue;
      }
      const std::string line = line_of(record);
      if (line.empty()) {
        return ChangeResult::refusal("a record cannot be written as a datebook line (" +
                                     printable(text_of(record)) + ")");
      }
      added.push_back(line);
      ++count.added;
    }
    bytes = with_lines_added(old_bytes, added);
    return ChangeResult{};
  });
}

}  // namespace zorv
