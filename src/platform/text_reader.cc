#include "platform/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorv {

// A piece is decided from at most this many bytes: 254 characters, or 253
// and a carriage return and line feed, or 254 and a line feed.
static constexpr size_t window = text_piece_max + 2;
static_assert(window <= TextStream::read_room);

// fstat(): glibc makes it newfstatat(fd, "", AT_EMPTY_PATH), which looks up
// the empty path in the kernel; the plain system call, where there is one,
// costs a library of small files about 4% less time.
static int file_status(int fd, struct stat& status) {
#if defined(__x86_64__)
  return static_cast<int>(syscall(SYS_fstat, fd, &status));
#else
  return fstat(fd, &status);
#endif
}

ssize_t TextStream::read_file(void* context, char* buffer, size_t size) {
  return ::read(*static_cast<int*>(context), buffer, size);
}

// Opens a file for reading without waiting: a FIFO or a device put where
// a datebook was listed is never waited for.
static int open_for_reading(int dir_fd, const char* path) {
  int fd;
  do {
    fd = ::openat(dir_fd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void start_reading(int dir_fd, const char* path, FileStart& start) {
  start.size = 0;
  start.error = 0;
  start.ended = true;
  start.fd = open_for_reading(dir_fd, path);
  start.opened = start.fd >= 0;
  if (!start.opened) {
    start.error = errno;
    return;
  }
  while (start.size < FileStart::room) {
    const ssize_t n = ::read(start.fd, start.bytes + start.size, FileStart::room - start.size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) start.error = errno;
      ::close(start.fd);
      start.fd = -1;
      return;
    }
    start.size += static_cast<size_t>(n);
  }
  start.ended = false;
}

OpenStatus TextStream::open(FileStart& start) {
  close();
  if (!start.opened) {
    errno = start.error;
    return OpenStatus::cannot_open;
  }
  fd_ = start.fd;
  start.fd = -1;
  size_ = no_size;
  unchecked_ = true;
  source_ = read_file;
  context_ = &fd_;
  read_ = start.size;
  at_end_ = start.ended;
  not_regular_ = false;
  error_ = start.error;
  memcpy(buffer_, start.bytes, start.size);
  begin_ = 0;
  end_ = start.size;
  // Reads on to a whole block, as the first fill() of open() does: a file
  // that is not regular is found out, and a big one's size is known.
  fill();
  skip_byte_order_mark();
  return OpenStatus::opened;
}

OpenStatus TextStream::open(const char* path, int dir_fd, Check check) {
  close();
  const int fd = open_for_reading(dir_fd, path);
  if (fd < 0) return OpenStatus::cannot_open;
  fd_ = fd;
  size_ = no_size;
  if (check == Check::now && !check_regular()) {
    close();
    return OpenStatus::not_regular;
  }
  unchecked_ = check == Check::as_listed;
  open(read_file, &fd_);
  return OpenStatus::opened;
}

bool TextStream::check_regular() {
  unchecked_ = false;
  struct stat status;
  if (file_status(fd_, status) != 0 || !S_ISREG(status.st_mode)) return false;
  // A file's size ends the reading once it is read, without a last read()
  // that only finds the end; a size of 0 (as /proc gives) is no size.
  size_ = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : no_size;
  return true;
}

void TextStream::open(Source source, void* context, Start start) {
  if (source != read_file) {
    size_ = no_size;
    unchecked_ = false;
  }
  read_ = 0;
  source_ = source;
  context_ = context;
  at_end_ = false;
  not_regular_ = false;
  error_ = 0;
  begin_ = end_ = 0;
  fill();
  if (start == Start::file) skip_byte_order_mark();
}

void TextStream::skip_byte_order_mark() {
  if (end_ - begin_ >= 3 && memcmp(buffer_ + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
}

void TextStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  source_ = nullptr;
  at_end_ = true;
  begin_ = end_ = 0;
}

void TextStream::fill() {
  if (at_end_) return;
  // What is left is less than a window, as fill() is only called then; it
  // goes just before read_room (or to the front, were it ever more).
  const size_t left = end_ - begin_;
  const size_t to = left <= read_room ? read_room - left : 0;
  memmove(buffer_ + to, buffer_ + begin_, left);
  begin_ = to;
  end_ = to + left;
  while (end_ < block_) {
    const ssize_t n = source_(context_, buffer_ + end_, block_ - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error_ = errno;
      at_end_ = true;
      break;
    }
    end_ += static_cast<size_t>(n);
    read_ += static_cast<uint64_t>(n);
    // A whole block of a file listed as regular: make sure it is one before
    // reading on, and learn its size.
    if (unchecked_ && end_ == block_ && !check_regular()) {
      not_regular_ = true;
      at_end_ = true;
      begin_ = end_ = 0;
      break;
    }
    if (read_ >= size_) {
      at_end_ = true;
      break;
    }
    if (end_ - begin_ >= window) break;  // enough to decide the next piece
  }
}

bool TextStream::next_line(const char*& piece, size_t& length) {
  if (end_ - begin_ < window && !at_end_) fill();
  const size_t available = end_ - begin_;
  if (available == 0) return false;

  char* start = buffer_ + begin_;
  const size_t scan = available < window ? available : window;
  char* feed = static_cast<char*>(memchr(start, '\n', scan));
  if (feed != nullptr) {
    const size_t raw = static_cast<size_t>(feed - start) + 1;  // bytes up to the line feed
    const bool crlf = raw >= 2 && feed[-1] == '\r';
    const size_t translated = crlf ? raw - 1 : raw;
    if (translated <= text_piece_max) {
      if (crlf) feed[-1] = '\n';  // the pair becomes one line feed
      piece = start;
      length = translated;
      begin_ += raw;
      last_raw_ = raw;
      last_crlf_ = crlf;
      return true;
    }
  }
  // No line end within reach: a piece of the longest length, or what is left.
  length = available < text_piece_max ? available : text_piece_max;
  piece = start;
  begin_ += length;
  last_raw_ = length;
  last_crlf_ = false;
  return true;
}

void TextStream::unread_piece() {
  begin_ -= last_raw_;
  if (last_crlf_) buffer_[begin_ + last_raw_ - 2] = '\r';
  last_raw_ = 0;
  last_crlf_ = false;
}

}  // namespace zorv
