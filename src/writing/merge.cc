/*
 * Builds the lines a merge appends to a datebook. Inside change_datebook's callback the old bytes
 * are read once into two indexes, one of records without attribute lines and one of records with
 * them; the given records are then looked up there one after another, and those not held are
 * gathered and appended together. The indexes hold text as the file stores it, so a given record
 * goes through record_in_file_encoding before its identity is taken. A refusal returns before the
 * new bytes are set, so one bad record stops the whole merge.
 */
#include "writing/merge.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "book/encoding.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "datebook/clauses.h"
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
  // The copy is made first, so for a UTF-8 file out is already complete, and after a refusal it
  // holds the text unconverted.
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
    // The records already there, as ZORV reads them: those without
    // attribute lines by their identity alone, the others with them.
    std::unordered_set<std::string> plain;
    // One identity can stand in the file several times with different attribute lines, so a list
    // of sets is kept for it.
    std::unordered_map<std::string, std::vector<std::vector<std::string>>> with_clauses;
    std::string open;  // the identity of the record whose attribute lines may follow
    std::vector<std::string> open_clauses;
    // A record can be filed as bare or not only once its attribute lines have ended, so this runs
    // at the next piece that is not one of them, and once more after the last piece.
    const auto close = [&] {
      if (open.empty()) return;
      if (open_clauses.empty()) {
        plain.insert(open);
      } else {
        with_clauses[open].push_back(std::move(open_clauses));
      }
      open.clear();
      open_clauses.clear();
    };
    PieceVisitor reader([&](const char* piece, size_t length, Place) {
      if (!open.empty() && is_clause_line(piece, length)) {
        open_clauses.emplace_back(piece,
                                  length > 0 && piece[length - 1] == '\n' ? length - 1 : length);
        return true;
      }
      close();
      RecordLine record;
      if (read_record_line(piece, length, record)) open = record_identity(record);
      return true;
    });
    read_pieces(old_bytes.data(), old_bytes.size(), reader);
    close();
    // Whether the file holds the record: with these attribute lines, with
    // others, or not at all.
    enum class Held { no, same, otherwise };
    // Attribute lines are compared as a whole, in order. If the file holds a record only with "+
    // at 18:00", the same record given with "+ at 18:00" is same; given with "+ at 19:00", or with
    // none, it is otherwise.
    const auto held = [&](const std::string& identity, const std::vector<std::string>& clauses) {
      const bool bare = plain.count(identity) != 0;
      const auto found = with_clauses.find(identity);
      if (!bare && found == with_clauses.end()) return Held::no;
      if (clauses.empty()) return bare ? Held::same : Held::otherwise;
      if (found != with_clauses.end() &&
          std::find(found->second.begin(), found->second.end(), clauses) != found->second.end()) {
        return Held::same;
      }
      return Held::otherwise;
    };
    std::vector<std::string> added;
    count = MergeCount{};
    for (const BookRecord& given : records) {
      RecordLine record;
      if (Outcome fits = record_in_file_encoding(given, path, old_bytes, record); !fits.is_ok()) {
        return fits;
      }
      const std::string identity = record_identity(record);
      const Held there = held(identity, given.clauses);
      if (there == Held::same) {
        ++count.already_there;
        continue;
      }
      if (there == Held::otherwise) {
        // Reported from the record as given, not from the converted one, so the report keeps its
        // UTF-8 text.
        count.held_otherwise.push_back(lines_of(given));
        continue;
      }
      // The index takes in the new record too, so a repeat later in the input is not written
      // twice: the same record given twice counts one added and one already there.
      if (given.clauses.empty()) {
        plain.insert(identity);
      } else {
        with_clauses[identity].push_back(given.clauses);
      }
      const std::string line = line_of(record);
      if (line.empty()) {
        return Outcome::refusal("a record cannot be written as a datebook line (" +
                                printable(text_of(record)) + ")");
      }
      added.push_back(line);
      // Attribute lines belong to the record right above them, so they must follow its line
      // directly.
      added.insert(added.end(), given.clauses.begin(), given.clauses.end());
      ++count.added;
    }
    bytes = with_lines_added(old_bytes, added);
    return Outcome::done();
  });
}

}  // namespace zorv
