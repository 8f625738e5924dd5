#include "writing/merge.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "book/encoding.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "datebook/reader.h"
#include "writing/datebook_lines.h"
#include "writing/file_write.h"
#include "writing/sync.h"

namespace zorv {

Outcome check_synced_file(const std::string& path, const std::string& bytes) {
  if (!starts_with_sync_header(bytes)) return Outcome::done();
  return Outcome::refusal(
      path +
      " is written by zorvbook import --sync, which would remove the lines added to it at "
      "its next sync: add them to another datebook beside it (ZORV reads every .own file "
      "there)");
}

Outcome record_in_file_encoding(const RecordLine& record, const std::string& path,
                                const std::string& file_bytes, RecordLine& out) {
  out = record;
  const TextEncoding encoding = text_encoding(file_bytes);
  if (encoding == TextEncoding::utf8) return Outcome::done();
  std::string text;
  if (!in_encoding(text_of(record), encoding, text)) {
    return Outcome::refusal(path + " is in " + encoding_name(encoding) +
                            ", which has no character for part of \"" + printable(text_of(record)) +
                            "\": convert it to UTF-8 first (iconv -f WINDOWS-1252 -t UTF-8)");
  }
  set_record_text(out, text.data(), text.size());
  return Outcome::done();
}

Outcome merge_into(const std::string& path, const std::vector<BookRecord>& records,
                   MergeCount& count) {
  for (const BookRecord& record : records) {
    if (Outcome problem = check_target_record(path, record); !problem.is_ok()) return problem;
  }
  return change_datebook(path, [&](const std::string& old_bytes, std::string& bytes) {
    if (Outcome problem = check_synced_file(path, old_bytes); !problem.is_ok()) return problem;
    // The records already there, as ZORV reads them, each with its
    // attribute lines.
    std::unordered_map<std::string, std::vector<std::vector<std::string>>> there;
    const std::vector<FilePiece> pieces = file_pieces(old_bytes);
    for (const FilePiece& piece : pieces) {
      if (piece.is_record) {
        there[record_identity(piece.record)].push_back(clause_texts(pieces, piece));
      }
    }
    std::vector<std::string> added;
    count = MergeCount{};
    for (const BookRecord& given : records) {
      RecordLine record;
      if (Outcome fits = record_in_file_encoding(given, path, old_bytes, record); !fits.is_ok()) {
        return fits;
      }
      auto& held = there[record_identity(record)];
      if (!held.empty()) {
        if (std::find(held.begin(), held.end(), given.clauses) != held.end()) {
          ++count.already_there;
        } else {
          count.held_otherwise.push_back(lines_of(given));
        }
        continue;
      }
      held.push_back(given.clauses);
      const std::string line = line_of(record);
      if (line.empty()) {
        return Outcome::refusal("a record cannot be written as a datebook line (" +
                                printable(text_of(record)) + ")");
      }
      added.push_back(line);
      added.insert(added.end(), given.clauses.begin(), given.clauses.end());
      ++count.added;
    }
    bytes = with_lines_added(old_bytes, added);
    return Outcome::done();
  });
}

}  // namespace zorv
