#include "testing/sync_property.h"

#include <algorithm>
#include <string_view>

#include "book/record_lines.h"
#include "writing/sync.h"

namespace zorv {

namespace {

using Key = std::string;

// A record as its lines write it: all it holds.
Key key_of(const BookRecord& record) { return lines_of(record); }

std::string_view stored(const std::string& bytes, const FilePiece& piece) {
  return std::string_view(bytes).substr(piece.place.offset, piece.length);
}

}  // namespace

std::string sync_property(const std::string& bytes, const std::vector<BookRecord>& records) {
  const std::string header = sync_header({"contacts/"});
  const std::vector<FilePiece> pieces = file_pieces(bytes);
  const SyncPlan plan = plan_sync(pieces, records);
  SyncReport report;
  const std::string synced = carry_out(bytes, pieces, plan, records, header, report);
  const std::vector<FilePiece> after = file_pieces(synced);

  if (after.empty() || after[0].text != header || after[0].place.column != 1) {
    return "the header is not the first line";
  }
  const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (mark != (synced.compare(0, 3, "\xEF\xBB\xBF") == 0)) return "the byte-order mark changed";
  std::vector<Key> read, given;
  for (size_t p = 1; p < after.size(); ++p) {
    if (after[p].is_record) {
      read.push_back(key_of(BookRecord(after[p].record, clause_texts(after, after[p]))));
    }
  }
  for (const BookRecord& record : records) given.push_back(key_of(record));
  std::sort(read.begin(), read.end());
  std::sort(given.begin(), given.end());
  if (read != given) {
    return "ZORV reads " + std::to_string(read.size()) + " records, not the " +
           std::to_string(given.size()) + " given";
  }
  // The other pieces, in order and as they were; the last one of the file
  // may have gained a line end, for lines added after it.
  std::vector<std::string> before_others, after_others;
  bool ends_the_file = false;  // the last other piece is the file's last, without a line end
  for (size_t p = plan.has_header ? 1 : 0; p < pieces.size(); ++p) {
    std::string piece(stored(bytes, pieces[p]));
    if (plan.fates[p] == SyncPlan::Fate::neutralise) {
      piece[0] = '#';
    } else if (pieces[p].is_record || pieces[p].owner != FilePiece::none) {
      continue;
    }
    before_others.push_back(piece);
    ends_the_file = p + 1 == pieces.size() && piece.back() != '\n';
  }
  for (size_t p = 1; p < after.size(); ++p) {
    if (!after[p].is_record && after[p].owner == FilePiece::none) {
      after_others.push_back(std::string(stored(synced, after[p])));
    }
  }
  // A last line of 254 characters or more, ended only by the file: the line
  // end written after it, for the lines added, is a piece of its own.
  if (ends_the_file && after_others.size() == before_others.size() + 1 &&
      (after_others.back() == "\n" || after_others.back() == "\r\n")) {
    after_others.pop_back();
  }
  if (before_others.size() != after_others.size()) {
    return std::to_string(before_others.size()) + " other pieces before, " +
           std::to_string(after_others.size()) + " after";
  }
  for (size_t i = 0; i < before_others.size(); ++i) {
    const bool last = i + 1 == before_others.size() && ends_the_file;
    if (before_others[i] == after_others[i]) continue;
    if (last && (after_others[i] == before_others[i] + "\n" ||
                 after_others[i] == before_others[i] + "\r\n")) {
      continue;
    }
    return "the other piece " + std::to_string(i) + " changed";
  }
  return "";
}

}  // namespace zorv
