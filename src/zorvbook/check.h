// zorvbook check: every problem of the datebooks that ZORV would read, or
// would silently not read, as diagnostics.
#ifndef ZORV_ZORVBOOK_CHECK_H
#define ZORV_ZORVBOOK_CHECK_H

#include <cstdio>
#include <string>
#include <vector>

#include "zorvbook/diagnostics.h"

namespace zorv {

/// Checks each path: a library directory (every datebook ZORV would read
/// there in any month, and the files and folders it never reads) or a
/// datebook file. Writes the diagnostics to diagnostics' stream.
void check_paths(const std::vector<std::string>& paths, Diagnostics& diagnostics);

/// Checks the bytes of one datebook file named file (for the diagnostics).
/// month_suffix_month is the month of the file's month suffix (1 to 12), or
/// 0 when it has none.
void check_datebook_bytes(const std::string& bytes, const std::string& file, int month_suffix_month,
                          Diagnostics& diagnostics);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_CHECK_H
