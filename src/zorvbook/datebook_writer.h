// Writing records into a datebook file without ever leaving it lost or
// half-written.
#ifndef ZORV_ZORVBOOK_DATEBOOK_WRITER_H
#define ZORV_ZORVBOOK_DATEBOOK_WRITER_H

#include <cstddef>
#include <string>
#include <vector>

#include "datebook/format.h"

namespace zorv {

struct MergeCount {
  size_t added = 0;
  size_t already_there = 0;
};

/// Adds the records that the datebook file does not hold yet (same kind,
/// month, day and text, as ZORV reads its lines), after its lines, which
/// stay as they are, in its line ends. The file is written to a temporary
/// file beside it and renamed over it (its permissions kept; made when
/// missing), so that it is never left half-written. Returns "" or what went
/// wrong (then the file is as it was).
std::string merge_into(const std::string& path, const std::vector<RecordLine>& records,
                       MergeCount& count);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_DATEBOOK_WRITER_H
