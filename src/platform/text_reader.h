// Reads a file as a text-mode stream delivers it on the systems ZORV's
// datebooks come from: a carriage return followed by a line feed arrives as
// one line feed (a lone carriage return stays), a UTF-8 byte-order mark at
// the very start is skipped, and lines arrive in pieces of at most
// text_piece_max characters, counted after that translation.
//
// next_line() is that reading, piece by piece. skip_whole_lines() passes
// over plain lines ahead without delivering them, from a bitmap of the
// block's line feeds, carriage returns and NULs made once per block: a
// reader that skips the lines it has no use for and takes the rest with
// next_line() sees exactly what next_line() alone would have given it.
#ifndef ZORV_PLATFORM_TEXT_READER_H
#define ZORV_PLATFORM_TEXT_READER_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/line_bytes.h"

namespace zorv {

/// The longest piece of a line next_line() delivers.
constexpr size_t text_piece_max = 254;

class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader() { close(); }

  /// The bytes the reader holds, and asks read() for, at a time.
  static constexpr size_t block_size = 1 << 17;

  /// Where the bytes come from: like read(), the bytes written to buffer (at
  /// most size), 0 at the end, or -1 with errno set.
  using Source = ssize_t (*)(void* context, char* buffer, size_t size);

  /// Opens path for reading; false when it cannot be opened.
  bool open(const char* path);

  /// Reads from a source of the caller's instead of a file.
  void open(Source source, void* context);

  /// The next piece of a line: 1 to text_piece_max bytes, ending in a line
  /// feed unless the line was longer or the file ends without one. The bytes
  /// stay valid until the next call. Returns false at the end of the file
  /// (a read error ends the file too).
  bool next_line(const char*& piece, size_t& length);

  /// Passes over the lines ahead, in the bytes already read, while each is
  /// plain and skippable(line, length) says so: a plain line ends in a line
  /// feed, holds no carriage return and no NUL, and is at most
  /// text_piece_max bytes with its line feed, so that next_line() would
  /// have given it whole as one piece. Stops before the first other line,
  /// and at the end of what has been read.
  template <class Skippable>
  void skip_whole_lines(Skippable&& skippable);

  void close();

 private:
  void fill();  // moves what is left to the front, reads more, marks it

  static ssize_t read_file(void* context, char* buffer, size_t size);

  Source source_ = nullptr;
  void* context_ = nullptr;
  int fd_ = -1;
  bool at_end_ = true;
  size_t begin_ = 0;  // first byte not yet delivered
  size_t end_ = 0;    // one past the last byte read
  char buffer_[block_size];
  uint64_t line_bytes_[line_bitmap_words(block_size)];  // of buffer_[0, end_)
};

template <class Skippable>
void TextReader::skip_whole_lines(Skippable&& skippable) {
  const size_t words = line_bitmap_words(end_);
  size_t start = begin_;
  size_t index = start / 64;
  if (index >= words) return;
  uint64_t word = line_bytes_[index] & (~uint64_t{0} << (start % 64));
  for (;;) {
    while (word == 0) {
      if (++index == words) {
        begin_ = start;
        return;
      }
      word = line_bytes_[index];
    }
    const size_t at = index * 64 + static_cast<size_t>(__builtin_ctzll(word));
    word &= word - 1;
    if (buffer_[at] != '\n') break;  // a carriage return or a NUL
    const size_t length = at - start + 1;
    if (length > text_piece_max || !skippable(buffer_ + start, length)) break;
    start = at + 1;
  }
  begin_ = start;
}

}  // namespace zorv

#endif  // ZORV_PLATFORM_TEXT_READER_H
