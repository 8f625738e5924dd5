// Whole files as zorvbook reads them: regular files and standard input, in
// blocks, up to a size no datebook or address book reaches.
#ifndef ZORV_BOOK_FILES_H
#define ZORV_BOOK_FILES_H

#include <cstddef>
#include <string>

#include "book/outcome.h"

namespace zorv {

/// The most bytes zorvbook reads from one file or from standard input: 1
/// GiB, far more than any datebook or export holds, and so an input that
/// never ends (a device, a pipe of one) is refused rather than read until
/// memory runs out.
constexpr size_t input_size_max = size_t{1} << 30;

/// Reads everything from fd into bytes, in blocks, from where fd stands:
/// done; refused as soon as there is more than limit (bytes then empty);
/// failed with the system's words for why (strerror()).
Outcome read_all(int fd, std::string& bytes, size_t limit = input_size_max);

/// Reads the bytes a datebook or an address book can be: the whole regular
/// file path, or standard input for "-" (whatever it is, up to the
/// limit). A device, a FIFO or a directory is refused, so is more than
/// limit bytes.
Outcome read_input(const std::string& path, std::string& bytes, size_t limit = input_size_max);

/// "1 GiB", for the messages.
std::string size_text(size_t bytes);

}  // namespace zorv

#endif  // ZORV_BOOK_FILES_H
