/*
 * Rewrites a datebook so that its records become those given, while its other lines stay.
 * sync_into checks the records, then, in change_datebook's callback, splits the old bytes into
 * pieces, has plan_sync choose a fate for them, and has carry_out build the new bytes and the
 * report; a warning directive is put in last. The plan refers to pieces and records by index, so
 * carry_out must get the same two lists, in the same order, that plan_sync saw. The header line
 * marks a file as one that sync may rewrite.
 */
#include "writing/sync.h"

#include <cstring>
#include <map>
#include <tuple>

#include "book/diagnostics.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "datebook/clauses.h"
#include "writing/file_write.h"

namespace zorv {

namespace {

// Files are recognised by this exact start. If it changed, files written with the earlier wording
// would no longer count as having a header, and those with records would be turned down by
// sync_into.
const char* const sync_header_start = "# zorvbook import --sync writes this file from ";

// The full content of a record: its line as written, and its attribute
// lines (a record no line holds gives none, and matches no record given).
std::string full_key(const BookRecord& record) { return lines_of(record); }

// Built in the same form as the key of a given record, so a record whose attribute lines differ
// does not match and is not kept as it is.
std::string full_key(const std::vector<FilePiece>& pieces, const FilePiece& piece) {
  return lines_of(BookRecord(piece.record, clause_texts(pieces, piece)));
}

// A record that is a whole line, and so are its attribute lines: it can
// be changed where it stands.
bool is_whole(const std::vector<FilePiece>& pieces, const FilePiece& piece) {
  if (!piece.whole_line) return false;
  for (const size_t i : piece.clause_pieces) {
    if (!pieces[i].whole_line) return false;
  }
  return true;
}

}  // namespace

namespace {

// A record piece as the file writes it: its text, and its attribute
// lines' below it.
std::string full_text(const std::vector<FilePiece>& pieces, const FilePiece& piece) {
  std::string text = piece.text;
  for (const size_t i : piece.clause_pieces) text += "\n" + pieces[i].text;
  return text;
}

}  // namespace

std::string sync_header(const std::vector<std::string>& inputs) {
  // ZORV reads a line of more than 254 characters in pieces: the header
  // keeps to fewer, naming as many inputs as fit.
  std::string header = sync_header_start;
  const std::string tail = "; edits to its records are replaced at the next sync";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string input = printable(inputs[i]);
    const std::string more = format(" and %zu more", inputs.size() - i);
    // Room for the "and N more" part is set aside before an input is added, so it still fits when
    // the next input does not. The fixed start takes 47 characters, the tail 52 and " and 1 more"
    // 11, so a single input may have up to 89; with 90 the header says "1 inputs" instead.
    if (header.size() + input.size() + more.size() + tail.size() + 1 > 200) {
      header += i == 0 ? format("%zu inputs", inputs.size()) : more;
      break;
    }
    header += (i == 0 ? "" : " ") + input;
  }
  return header + tail;
}

bool is_sync_header(std::string_view line) {
  return line.substr(0, strlen(sync_header_start)) == sync_header_start;
}

bool starts_with_sync_header(const std::string& bytes) {
  // compare() and substr() accept a text shorter than the mark, so an empty file simply has no
  // header.
  const size_t mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  return is_sync_header(std::string_view(bytes).substr(mark));
}

SyncPlan plan_sync(const std::vector<FilePiece>& pieces, const std::vector<BookRecord>& records) {
  using Fate = SyncPlan::Fate;
  SyncPlan plan;
  // Keep is the starting fate, so a piece that no later step touches is copied unchanged.
  plan.fates.assign(pieces.size(), Fate::keep);
  plan.given.assign(pieces.size(), -1);
  plan.has_header = !pieces.empty() && pieces[0].whole_line && is_sync_header(pieces[0].text);
  const size_t first = plan.has_header ? 1 : 0;

  // The records given, and those of the file: first the same ones, then
  // pairs of the same kind with the same text or the same date; only a
  // record that is a whole line is changed where it stands.
  std::vector<bool> used(records.size(), false);
  std::multimap<std::string, size_t> by_content;
  for (size_t i = 0; i < records.size(); ++i) by_content.emplace(full_key(records[i]), i);
  std::vector<bool> settled(pieces.size(), false);
  for (size_t p = first; p < pieces.size(); ++p) {
    if (!pieces[p].is_record) continue;
    ++plan.file_records;
    // A match is taken out once used, so one given record keeps one record of the file. If the
    // file holds the same record twice and it is given once, the first is kept and the second is
    // left for the steps below. A record that is only part of a line can match here too, as
    // keeping it alters nothing.
    auto found = by_content.find(full_key(pieces, pieces[p]));
    if (found == by_content.end()) continue;
    used[found->second] = true;
    settled[p] = true;
    by_content.erase(found);
    ++plan.kept;
  }
  const auto pair_by = [&](auto key_of) {
    // The key type comes from decltype, which does not evaluate records[0], so an empty list is
    // fine. The map is built anew in each call, from the records still unused at that point.
    std::multimap<decltype(key_of(records[0])), size_t> left;
    for (size_t i = 0; i < records.size(); ++i) {
      if (!used[i]) left.emplace(key_of(records[i]), i);
    }
    for (size_t p = first; p < pieces.size(); ++p) {
      if (!pieces[p].is_record || settled[p] || !is_whole(pieces, pieces[p])) continue;
      auto found = left.find(key_of(pieces[p].record));
      if (found == left.end()) continue;
      used[found->second] = true;
      settled[p] = true;
      plan.fates[p] = Fate::change;
      plan.given[p] = static_cast<int32_t>(found->second);
      left.erase(found);
    }
  };
  // Text goes before date so that a moved record stays itself. With "Ann" on 1 January in the
  // file, and "Ann" on 2 January and "Eve" on 1 January given, all of one kind, Ann's line gets
  // the new date and Eve is added; by date first, Ann's line would have become Eve's.
  pair_by([](const RecordLine& r) { return std::make_tuple(r.kind, std::string(text_of(r))); });
  pair_by([](const RecordLine& r) { return record_day(r); });

  for (size_t p = first; p < pieces.size(); ++p) {
    if (!pieces[p].is_record || settled[p]) continue;
    // Dropping a piece that shares its line with others would disturb the rest of that line, so
    // such a record is made a comment instead.
    plan.fates[p] = is_whole(pieces, pieces[p]) ? Fate::remove : Fate::neutralise;
  }
  // A record's attribute lines go with it: kept, rewritten, removed or made
  // comments as it is.
  for (size_t p = first; p < pieces.size(); ++p) {
    if (!pieces[p].is_record) continue;
    for (const size_t i : pieces[p].clause_pieces) {
      plan.fates[i] = plan.fates[p] == Fate::keep         ? Fate::keep
                      : plan.fates[p] == Fate::neutralise ? Fate::neutralise
                                                          : Fate::follow;
    }
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (!used[i]) plan.added.push_back(i);
  }
  return plan;
}

std::string carry_out(const std::string& bytes, const std::vector<FilePiece>& pieces,
                      const SyncPlan& plan, const std::vector<BookRecord>& records,
                      const std::string& header, SyncReport& report) {
  using Fate = SyncPlan::Fate;
  report = SyncReport{};
  report.kept = plan.kept;
  const std::string line_end = line_end_of(bytes);
  // What ends a whole line in the file: its line feed, as it is stored.
  const auto end_of = [&bytes](const FilePiece& piece) {
    // Looks at the stored bytes, so a changed line keeps its own line end even in a file that
    // mixes both kinds. An empty result means a piece that ends without a line feed.
    const size_t last = piece.place.offset + piece.length;
    if (piece.length >= 2 && bytes.compare(last - 2, 2, "\r\n") == 0) return std::string("\r\n");
    if (piece.length >= 1 && bytes[last - 1] == '\n') return std::string("\n");
    return std::string();
  };
  const size_t start = pieces.empty() ? bytes.size() : pieces[0].place.offset;
  std::string out = bytes.substr(0, start);  // a byte-order mark
  if (plan.has_header) {
    const std::string end = end_of(pieces[0]);
    out += header + (end.empty() ? line_end : end);
  } else {
    out += header + line_end;
  }
  for (size_t p = plan.has_header ? 1 : 0; p < pieces.size(); ++p) {
    const FilePiece& piece = pieces[p];
    const std::string_view stored(bytes.data() + piece.place.offset, piece.length);
    switch (plan.fates[p]) {
      case Fate::keep: out += stored; break;
      case Fate::change: {
        const BookRecord& given = records[static_cast<size_t>(plan.given[p])];
        report.changed.emplace_back(full_text(pieces, piece), lines_of(given));
        std::string end = end_of(piece);
        // The file's last line may have no line end; the rewritten one gets the file's usual end,
        // since attribute lines or added records may follow it.
        if (end.empty()) end = line_end;
        out += line_of(given) + end;
        for (const std::string& clause : given.clauses) out += clause + end;
        break;
      }
      case Fate::remove: report.removed.push_back(full_text(pieces, piece)); break;
      case Fate::follow: break;  // with its record
      case Fate::neutralise:
        // Attribute lines get this fate as well, but full_text already includes them with their
        // record, so they are not reported again.
        if (piece.is_record) report.removed.push_back(full_text(pieces, piece));
        // One byte replaces one byte, so the line keeps its length and the pieces after this one
        // still start where they did: "B10261952 Hidden" after a comment of 254 characters becomes
        // "#10261952 Hidden".
        out += '#';
        out += stored.substr(1);
        break;
    }
  }
  std::vector<std::string> added;
  for (const size_t i : plan.added) {
    added.push_back(line_of(records[i]));
    added.insert(added.end(), records[i].clauses.begin(), records[i].clauses.end());
    report.added.push_back(lines_of(records[i]));
  }
  out = with_lines_added(out, added);
  // A file whose records and header are as they were keeps its bytes, a
  // missing line end at its end included.
  if (report.added.empty() && report.changed.empty() && report.removed.empty() && plan.has_header &&
      pieces[0].text == header) {
    return bytes;
  }
  return out;
}

Outcome sync_into(const std::string& path, const std::string& header,
                  const std::vector<BookRecord>& records, const SyncOptions& options,
                  SyncReport& report) {
  for (const BookRecord& record : records) {
    if (Outcome problem = check_target_record(path, record); !problem.is_ok()) return problem;
    // Checked before the file is read, so carry_out can write line_of() without testing for an
    // empty line.
    if (line_of(record).empty()) {
      return Outcome::refusal("a record cannot be written as a datebook line (" +
                              printable(text_of(record)) + ")");
    }
  }
  return change_datebook(path, [&](const std::string& old_bytes, std::string& bytes) {
    const std::vector<FilePiece> pieces = file_pieces(old_bytes);
    const SyncPlan plan = plan_sync(pieces, records);
    // A file without a header but also without records passes: it gets the header on top and its
    // other lines stay below.
    if (!plan.has_header && plan.file_records > 0) {
      return Outcome::failure(
          path +
          " holds records that zorvbook import --sync did not write (its first line is not "
          "the one sync writes): sync into a new file, or use --into to add to this one");
    }
    if (records.empty() && plan.file_records > 0 && !options.allow_empty) {
      return Outcome::failure(format(
          "the inputs give no record at all, and the sync would remove all %zu records of %s: "
          "check that the inputs are the right ones (an empty or unmounted folder, a mistyped "
          "name), or give --allow-empty to empty it; it is unchanged",
          plan.file_records, path.c_str()));
    }
    bytes = carry_out(old_bytes, pieces, plan, records, header, report);
    // Must come after carry_out, which has put the header first; the directive's place is found
    // from the end of that first line. Zero days is a valid warning, so only negative values skip
    // this.
    if (options.warn >= 0) bytes = with_warn_directive(bytes, options.warn);
    return Outcome::done();
  });
}

std::string with_warn_directive(const std::string& bytes, int32_t days) {
  char line[64];
  const size_t length = write_warn_directive(days, line, sizeof line);
  if (length == 0) return bytes;
  const size_t first_end = bytes.find('\n');
  // A header with no line end is the whole file here, so it gets one before the directive is
  // added.
  if (first_end == std::string::npos) return bytes + "\n" + std::string(line, length) + "\n";
  const std::string end = first_end > 0 && bytes[first_end - 1] == '\r' ? "\r\n" : "\n";
  const size_t second = first_end + 1;
  size_t second_end = bytes.find('\n', second);
  second_end = second_end == std::string::npos ? bytes.size() : second_end + 1;
  const std::string_view next(bytes.data() + second, second_end - second);
  // A second line that reads as a comment, such as "% a comment", is kept and moves down one line,
  // while "% warn 7 days" is replaced. If the header is the last line, next is empty and nothing
  // is replaced.
  const bool directive_there =
      !next.empty() && next[0] == directive_letter &&
      read_directive(next.data(), next.size()).kind != DirectiveKind::comment;
  std::string out = bytes.substr(0, second);
  out.append(line, length);
  out += end;
  // Copying resumes after the old directive or right at the second line; either position may equal
  // the size of bytes, and then nothing is appended.
  out.append(bytes, directive_there ? second_end : second, std::string::npos);
  return out;
}

}  // namespace zorv
