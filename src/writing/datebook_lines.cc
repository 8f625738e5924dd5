/*
 * Splits a datebook's bytes into the pieces the reader yields, ties attribute lines to the record
 * above them, and builds the bytes with new lines appended. The pieces refer to each other by
 * index, so clause_texts must be given the same vector, in the same order, that its record came
 * from. It all works on strings in memory and touches no file.
 */
#include "writing/datebook_lines.h"

#include "datebook/clauses.h"
#include "datebook/reader.h"

namespace zorv {

std::vector<FilePiece> file_pieces(const std::string& bytes) {
  std::vector<FilePiece> pieces;
  size_t owner = FilePiece::none;  // the record the next attribute line belongs to
  PieceVisitor visitor([&pieces, &owner](const char* piece, size_t length, Place place) {
    // A piece's length is known only when the next one starts, as the distance between their
    // offsets: pieces at 0 and 20 make the first 20 bytes long. The last piece is measured after
    // the reading.
    if (!pieces.empty()) pieces.back().length = place.offset - pieces.back().place.offset;
    FilePiece& found = pieces.emplace_back();
    found.place = place;
    found.is_record = read_record_line(piece, length, found.record);
    if (is_clause_line(piece, length)) {
      found.owner = owner;
      // Reached by index, since a reference kept from an earlier call would dangle once the vector
      // grows.
      if (owner != FilePiece::none) pieces[owner].clause_pieces.push_back(pieces.size() - 1);
    } else {
      // A message or any other line that is no record ends the ownership, so attribute lines below
      // it belong to none.
      owner = found.is_record ? pieces.size() - 1 : FilePiece::none;
    }
    const bool ends_line = piece[length - 1] == '\n';
    found.text.assign(piece, ends_line ? length - 1 : length);
    found.whole_line = place.column == 1 && ends_line;
    return true;
  });
  read_pieces(bytes.data(), bytes.size(), visitor);
  if (!pieces.empty()) {
    FilePiece& last = pieces.back();
    last.length = bytes.size() - last.place.offset;
    if (last.place.column == 1) last.whole_line = true;  // ended by the end of the file
  }
  return pieces;
}

std::vector<std::string> clause_texts(const std::vector<FilePiece>& pieces,
                                      const FilePiece& record) {
  std::vector<std::string> texts;
  for (const size_t i : record.clause_pieces) texts.push_back(pieces[i].text);
  return texts;
}

std::string line_end_of(std::string_view bytes) {
  return bytes.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

std::string with_lines_added(const std::string& bytes, const std::vector<std::string>& lines) {
  // Nothing to add leaves the bytes alone, even when the last line lacks its line end.
  if (lines.empty()) return bytes;
  const std::string line_end = line_end_of(bytes);
  std::string out = bytes;
  if (!out.empty() && out.back() != '\n') out += line_end;
  for (const std::string& line : lines) out += line + line_end;
  return out;
}

}  // namespace zorv
