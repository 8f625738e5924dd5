// The run sequence: from the banner to the closing line.
#ifndef ZORV_DRIVER_RUN_H
#define ZORV_DRIVER_RUN_H

#include <cstdio>

namespace zorv {

/// Runs ZORV with the program's arguments (argv[0] is the program's name)
/// and returns its exit status: 0 after a normal run or the information
/// block, 1 after the usage text, an invalid date or a failed write to out.
/// The report goes to out, the invalid-date message and the problems of the
/// run to err; out is flushed and checked before returning.
int run(int argc, const char* const* argv, FILE* out, FILE* err);

}  // namespace zorv

#endif  // ZORV_DRIVER_RUN_H
