// The pieces of a datebook's lines, as ZORV reads them, with where each
// starts in the file: for the subcommands that point at lines.
#ifndef ZORV_ZORVBOOK_PIECES_H
#define ZORV_ZORVBOOK_PIECES_H

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "platform/text_reader.h"

namespace zorv {

/// Bytes in memory as a TextReader source.
struct MemorySource {
  const std::string* bytes;
  size_t at = 0;

  static ssize_t read(void* context, char* buffer, size_t size) {
    MemorySource& self = *static_cast<MemorySource*>(context);
    const size_t n = std::min(size, self.bytes->size() - self.at);
    memcpy(buffer, self.bytes->data() + self.at, n);
    self.at += n;
    return static_cast<ssize_t>(n);
  }
};

/// Calls visit(piece, length, line, column) for every piece of the bytes as
/// ZORV's text-mode reading gives them (CR LF as one line feed, a
/// byte-order mark skipped, pieces of at most text_piece_max characters),
/// with the physical line and the column of the piece's first byte, both
/// from 1.
template <class Visit>
void for_each_piece(const std::string& bytes, Visit&& visit) {
  MemorySource source{&bytes};
  auto reader = std::make_unique<TextReader>();
  reader->open(MemorySource::read, &source);
  size_t line = 1, column = 1;
  const char* piece;
  size_t length;
  while (reader->next_line(piece, length)) {
    visit(piece, length, line, column);
    if (piece[length - 1] == '\n') {
      ++line;
      column = 1;
    } else {
      column += length;
    }
  }
}

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_PIECES_H
