// Reads a file as a text-mode stream delivers it on the systems ZORV's
// datebooks come from: a carriage return followed by a line feed arrives as
// one line feed (a lone carriage return stays), a UTF-8 byte-order mark at
// the very start is skipped, and lines arrive in pieces of at most
// text_piece_max characters, counted after that translation.
//
// next_line() is that reading, piece by piece. skip_whole_lines() passes
// over plain lines ahead without delivering them, finding the line feeds,
// carriage returns and NULs of 64 bytes at a time (platform/line_bytes.h):
// a reader that skips the lines it has no use for and takes the rest with
// next_line() sees exactly what next_line() alone would have given it.
#ifndef ZORV_PLATFORM_TEXT_READER_H
#define ZORV_PLATFORM_TEXT_READER_H

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/line_bytes.h"

namespace zorv {

/// The longest piece of a line next_line() delivers.
constexpr size_t text_piece_max = 254;

enum class OpenStatus : uint8_t { opened, cannot_open, not_regular };

/// The start of a file a directory listing says is regular, opened and read
/// ahead of its reading, perhaps on another thread (start_reading()), for
/// TextStream::open(FileStart&) to read on from.
struct FileStart {
  /// The bytes read ahead at most: a page, more than most datebooks hold.
  static constexpr size_t room = 4096;

  bool opened;
  bool ended;   // read to its end, or a read failed: nothing more to read, fd closed
  int fd;       // while opened and not ended
  int error;    // the errno of an open that failed, or of a read that failed
  size_t size;  // of bytes
  alignas(64) char bytes[room];
};

/// Opens path in the directory dir_fd as TextStream::open() does, and reads
/// until room bytes are read or the file ends.
void start_reading(int dir_fd, const char* path, FileStart& start);

/// The reading itself, in a buffer of the caller's: a block aligned to 64
/// bytes, a multiple of 64 and at least two read_rooms long.
class TextStream {
 public:
  TextStream(char* buffer, size_t size) : buffer_(buffer), block_(size) {}
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;
  ~TextStream() { close(); }

  /// The bytes TextReader holds at a time.
  static constexpr size_t block_size = 1 << 17;

  /// The front of the buffer, where the unread end of the last block (less
  /// than a piece's window) is moved before the next is read after it: the
  /// bytes read always start at the same cache-line boundary, and each read
  /// moves the file on by a multiple of 64. A read into a buffer that is not
  /// aligned so is a few percent slower.
  static constexpr size_t read_room = 256;

  /// The bytes TextReader asks read() for at a time.
  static constexpr size_t read_size = block_size - read_room;

  /// Where the bytes come from: like read(), the bytes written to buffer (at
  /// most size), 0 at the end, or -1 with errno set.
  using Source = ssize_t (*)(void* context, char* buffer, size_t size);

  /// How sure the caller is that a path names a regular file.
  enum class Check {
    now,        // not at all: open() makes sure
    as_listed,  // a directory listing said so: checked only if it reads on
                // beyond one block, so that a device put in its place is not
                // read for ever (a small file costs no fstat())
  };

  /// Opens path, relative to the directory dir_fd (AT_FDCWD for the current
  /// one) unless it is absolute, for reading: only a regular file, and
  /// without waiting (a FIFO or a device is never read, and opening one
  /// does not block). On cannot_open, errno says why.
  OpenStatus open(const char* path, int dir_fd = AT_FDCWD, Check check = Check::now);

  /// Reads on from where start_reading() stopped, in the stream's buffer
  /// (at least two FileStart::room long), as open(path, dir_fd,
  /// Check::as_listed) would have read the file from its start. The stream
  /// takes the file over: start.fd is its to close.
  OpenStatus open(FileStart& start);

  /// Whether a byte-order mark at the start of a source is skipped: only at
  /// the start of a file, not of a part of one that starts further on.
  enum class Start : uint8_t { file, inside };

  /// Reads from a source of the caller's instead of a file.
  void open(Source source, void* context, Start start = Start::file);

  /// The scan skip_whole_lines() uses: the best the processor has, unless a
  /// test asks for another (which must be available).
  void use_scan(LineByteScan scan) { scan_ = scan; }
  LineByteScan scan() const { return scan_; }

  /// The next piece of a line: 1 to text_piece_max bytes, ending in a line
  /// feed unless the line was longer or the file ends without one. The bytes
  /// stay valid until the next call. Returns false at the end of the file
  /// (a read error ends the file too).
  bool next_line(const char*& piece, size_t& length);

  /// Passes over the lines ahead, in the bytes already read, while each is
  /// plain and skippable(line, length) says so: a plain line ends in a line
  /// feed, holds no carriage return and no NUL, and has shortest to
  /// text_piece_max bytes with its line feed, so that next_line() would
  /// have given it whole as one piece. A line that starts with held belongs
  /// to the last line above it that does not: it is passed over only when
  /// that line was passed over in the same call and held_skippable(above,
  /// line, length) says so, and where the skip stops at it, it stops at
  /// that line instead, so that the line and those held below it are read
  /// together. A line is never passed over when the next byte is not yet
  /// read: the skip stops there, and at the end of what has been read.
  /// Returns true when it stopped so at a line that skippable passed: the
  /// next piece is that whole line, and held lines follow it.
  template <size_t shortest, char held, class Skippable, class HeldSkippable>
  bool skip_whole_lines(Skippable&& skippable, HeldSkippable&& held_skippable);

  /// Gives back the piece next_line() gave last, as it was in the file, so
  /// that the next call gives it again; only once after a call that gave
  /// one.
  void unread_piece();

  /// False only when the next piece of the file is known not to start with
  /// c: the next byte is read and is another, or the source ends and what
  /// follows it (set_followed_by()) is not c.
  bool next_may_start_with(char c) const {
    if (begin_ < end_) return buffer_[begin_] == c;
    return !at_end_ || followed_by_ == static_cast<unsigned char>(c);
  }

  /// The byte that follows the source's end in the file, for a part of a
  /// file read as a source of its own; -1 (as opened) where the file ends.
  void set_followed_by(int byte) { followed_by_ = byte; }

  /// The offset in the file, as it is stored, of the first byte not yet
  /// delivered: after a byte-order mark that was skipped, and counting a
  /// carriage return and line feed as the two bytes they are.
  uint64_t offset() const { return read_ - (end_ - begin_); }

  /// The errno of a read that failed and so ended the file early, or 0.
  int error() const { return error_; }

  /// True when a file opened as_listed turned out not to be a regular file:
  /// nothing of it was delivered.
  bool not_regular() const { return not_regular_; }

  /// The file opened by path, or -1.
  int fd() const { return fd_; }

  /// The size of the file opened by path, once fstat() has told it (on
  /// open(), or after a block read as_listed); else 0.
  uint64_t known_size() const { return size_ == no_size ? 0 : size_; }

  /// The buffer and its size.
  char* buffer() const { return buffer_; }
  size_t buffer_size() const { return block_; }

  void close();

 private:
  void fill();                  // moves what is left before read_room and reads more after it
  bool check_regular();         // fstat(): false when the file is not regular
  void skip_byte_order_mark();  // UTF-8's, at the start of what is left

  static ssize_t read_file(void* context, char* buffer, size_t size);

  // The body of skip_whole_lines() for one scan, inlined into a function
  // built for that scan's instructions.
  template <size_t shortest, char held, class LineBytes, class Skippable, class HeldSkippable>
  __attribute__((always_inline)) inline bool skip_with(LineBytes line_bytes, Skippable& skippable,
                                                       HeldSkippable& held_skippable);
  // Passes over the lines that end at the line feeds (bits from base),
  // moving line on, and above to the start of each line passed over that
  // does not start with held; false at the first that is not skipped. The
  // byte after each line feed must have been read.
  template <size_t shortest, char held, class Skippable, class HeldSkippable>
  __attribute__((always_inline)) static inline bool skip_feeds(uint64_t feeds, const char* base,
                                                               const char*& line,
                                                               const char*& above,
                                                               Skippable& skippable,
                                                               HeldSkippable& held_skippable);
#if defined(__x86_64__)
  template <size_t shortest, char held, class Skippable, class HeldSkippable>
  __attribute__((target("avx2,bmi,bmi2"))) bool skip_avx2(Skippable& skippable,
                                                          HeldSkippable& held_skippable);
  template <size_t shortest, char held, class Skippable, class HeldSkippable>
  __attribute__((target("avx512bw,bmi,bmi2"))) bool skip_avx512(Skippable& skippable,
                                                                HeldSkippable& held_skippable);
#endif

  // The scan reads 64 bytes at a time from multiples of 64 in the buffer,
  // never past its end; what it finds beyond end_ is not used. Aligned, each
  // 64 bytes are one cache line: unaligned, every load of the scan would
  // span two, and the whole run was 1.5% slower.
  char* const buffer_;
  const size_t block_;
  Source source_ = nullptr;
  void* context_ = nullptr;
  int fd_ = -1;
  static constexpr uint64_t no_size = ~uint64_t{0};
  uint64_t size_ = no_size;  // of the file, once known
  uint64_t read_ = 0;        // bytes read so far
  bool at_end_ = true;
  bool unchecked_ = false;  // opened as_listed, not yet checked
  bool not_regular_ = false;
  int followed_by_ = -1;
  size_t last_raw_ = 0;     // the bytes the last piece took from the buffer
  bool last_crlf_ = false;  // its carriage return became its line feed
  int error_ = 0;
  LineByteScan scan_ = best_line_byte_scan();
  size_t begin_ = 0;  // first byte not yet delivered
  size_t end_ = 0;    // one past the last byte read
  static_assert(block_size % 64 == 0 && read_room % 64 == 0);
};

/// A TextStream with a block of its own.
class TextReader : public TextStream {
 public:
  TextReader() : TextStream(own_, block_size) {}

 private:
  alignas(64) char own_[block_size];
};

template <size_t shortest, char held, class Skippable, class HeldSkippable>
bool TextStream::skip_whole_lines(Skippable&& skippable, HeldSkippable&& held_skippable) {
  static_assert(shortest >= 1 && shortest <= text_piece_max);
  switch (scan_) {
#if defined(__x86_64__)
    case LineByteScan::avx512: return skip_avx512<shortest, held>(skippable, held_skippable);
    case LineByteScan::avx2: return skip_avx2<shortest, held>(skippable, held_skippable);
    case LineByteScan::sse2:
      return skip_with<shortest, held>(line_bytes_sse2, skippable, held_skippable);
#endif
    default: return skip_with<shortest, held>(line_bytes_portable, skippable, held_skippable);
  }
}

#if defined(__x86_64__)
template <size_t shortest, char held, class Skippable, class HeldSkippable>
bool TextStream::skip_avx2(Skippable& skippable, HeldSkippable& held_skippable) {
  return skip_with<shortest, held>(line_bytes_avx2, skippable, held_skippable);
}

template <size_t shortest, char held, class Skippable, class HeldSkippable>
bool TextStream::skip_avx512(Skippable& skippable, HeldSkippable& held_skippable) {
  return skip_with<shortest, held>(line_bytes_avx512, skippable, held_skippable);
}
#endif

template <size_t shortest, char held, class Skippable, class HeldSkippable>
bool TextStream::skip_feeds(uint64_t feeds, const char* base, const char*& line, const char*& above,
                            Skippable& skippable, HeldSkippable& held_skippable) {
  while (feeds != 0) {
    const char* feed = base + __builtin_ctzll(feeds);
    feeds &= feeds - 1;
    const size_t length = static_cast<size_t>(feed - line) + 1;
    if (length - shortest > text_piece_max - shortest) return false;  // too short or too long
    if (line[0] != held) {
      if (!skippable(line, length)) return false;
      above = line;
    } else if (above == nullptr || !held_skippable(above, line, length)) {
      return false;
    }
    line = feed + 1;
  }
  return true;
}

template <size_t shortest, char held, class LineBytes, class Skippable, class HeldSkippable>
bool TextStream::skip_with(LineBytes line_bytes, Skippable& caller_skippable,
                           HeldSkippable& caller_held_skippable) {
  Skippable skippable = caller_skippable;  // copies the compiler can keep in registers
  HeldSkippable held_skippable = caller_held_skippable;
  char* const buffer = buffer_;  // and the buffer, which skippable cannot move
  // 64 bytes at a time from multiples of 64 in the buffer; in the first
  // word the bits before begin_ are cleared, in the last those from the
  // last byte read on: a line that ends there is left for next_line(),
  // since the byte after it is not yet known.
  if (begin_ >= end_) return false;
  size_t chunk = begin_ / 64 * 64;
  const size_t full_end = end_ / 64 * 64;  // chunks below this are whole
  const char* line = buffer + begin_;
  const char* above = nullptr;  // the last line passed over that held lines belong to
  // Where the skip stops: at the line a held line belongs to, when that
  // was passed over, so that they are read together.
  const auto stop = [&] {
    const bool at_owner = line[0] == held && above != nullptr;
    begin_ = static_cast<size_t>((at_owner ? above : line) - buffer);
    return at_owner;
  };

  // Two whole chunks at a time while they hold no carriage return and no
  // NUL: then their line feeds are all there is to walk, and each walk is
  // longer. The 45 MB benchmark ran 4% faster so than one chunk at a time
  // with every special byte looked at; four at a time were no faster. A
  // byte is read after them.
  uint64_t from = ~uint64_t{0} << (begin_ % 64);
  while (chunk + 128 <= full_end && chunk + 128 < end_) {
    const char* base = buffer + chunk;
    const LineBits low = line_bytes(base);
    const LineBits high = line_bytes(base + 64);
    const uint64_t low_feeds = low.feeds & from;
    if ((((low.special & from) ^ low_feeds) | (high.special ^ high.feeds)) != 0) break;
    if (!skip_feeds<shortest, held>(low_feeds, base, line, above, skippable, held_skippable) ||
        !skip_feeds<shortest, held>(high.feeds, base + 64, line, above, skippable,
                                    held_skippable)) {
      return stop();
    }
    chunk += 128;
    from = ~uint64_t{0};
  }

  // The rest one chunk at a time: the lines that end before the chunk's
  // first carriage return or NUL, and then a stop at the line that holds it.
  for (; chunk < end_; chunk += 64) {
    const uint64_t valid =
        chunk + 64 < end_ ? from : from & ((uint64_t{1} << (end_ - 1 - chunk)) - 1);
    const LineBits bits = line_bytes(buffer + chunk);
    uint64_t feeds = bits.feeds & valid;
    const uint64_t others = (bits.special & valid) ^ feeds;
    if (others != 0) feeds &= (others & (~others + 1)) - 1;  // the feeds before the first
    if (!skip_feeds<shortest, held>(feeds, buffer + chunk, line, above, skippable,
                                    held_skippable) ||
        others != 0) {
      break;
    }
    from = ~uint64_t{0};
  }
  return stop();
}

}  // namespace zorv

#endif  // ZORV_PLATFORM_TEXT_READER_H
