// Reads a file as a text-mode stream delivers it on the systems ZORV's
// datebooks come from: a carriage return followed by a line feed arrives as
// one line feed (a lone carriage return stays), a UTF-8 byte-order mark at
// the very start is skipped, and lines arrive in pieces of at most
// text_piece_max characters, counted after that translation.
#ifndef ZORV_PLATFORM_TEXT_READER_H
#define ZORV_PLATFORM_TEXT_READER_H

#include <cstddef>

namespace zorv {

/// The longest piece of a line next_line() delivers.
constexpr size_t text_piece_max = 254;

class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader() { close(); }

  /// The bytes read from the file at a time.
  static constexpr size_t block_size = 1 << 17;

  /// Opens path for reading; false when it cannot be opened.
  bool open(const char* path);

  /// The next piece of a line: 1 to text_piece_max bytes, ending in a line
  /// feed unless the line was longer or the file ends without one. The bytes
  /// stay valid until the next call. Returns false at the end of the file
  /// (a read error ends the file too).
  bool next_line(const char*& piece, size_t& length);

  void close();

 private:
  void fill();  // moves what is left to the front and reads more

  int fd_ = -1;
  bool at_end_ = false;
  size_t begin_ = 0;  // first byte not yet delivered
  size_t end_ = 0;    // one past the last byte read
  char buffer_[block_size];
};

}  // namespace zorv

#endif  // ZORV_PLATFORM_TEXT_READER_H
