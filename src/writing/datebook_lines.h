// A datebook's bytes as its writers see them: the pieces ZORV reads, where
// each lies in the file, and the lines written after them.
#ifndef ZORV_WRITING_DATEBOOK_LINES_H
#define ZORV_WRITING_DATEBOOK_LINES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datebook/format.h"
#include "datebook/reader.h"

namespace zorv {

/// A piece of a line as ZORV reads it (datebook/reader.h), and where it
/// lies among the file's bytes.
struct FilePiece {
  Place place;      // its line and column, and place.offset its first byte
  uint64_t length;  // its bytes in the file: a carriage return and line feed are two
  bool whole_line;  // it starts its line and ends it (with a line feed, or the file)
  bool is_record;   // a birthday or an event; record holds it
  RecordLine record;
  std::string text;  // as ZORV reads it, without the line feed
  /// For an attribute line directly below a record (or its other attribute
  /// lines): that record's piece; none otherwise.
  static constexpr size_t none = ~size_t{0};
  size_t owner = none;
  /// For a record: its attribute lines' pieces, in order.
  std::vector<size_t> clause_pieces;
};

/// A record piece's attribute lines, their texts.
std::vector<std::string> clause_texts(const std::vector<FilePiece>& pieces,
                                      const FilePiece& record);

/// Every piece of the bytes, in order, read as ZORV reads them.
std::vector<FilePiece> file_pieces(const std::string& bytes);

/// The line end the file's lines use: "\r\n" once one line ends so, else
/// "\n".
std::string line_end_of(std::string_view bytes);

/// The bytes with lines added after them, each with the file's line end; a
/// last line without its line end first gets one, so that the first new
/// line starts a line of its own.
std::string with_lines_added(const std::string& bytes, const std::vector<std::string>& lines);

}  // namespace zorv

#endif  // ZORV_WRITING_DATEBOOK_LINES_H
