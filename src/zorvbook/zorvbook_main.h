// zorvbook's command line.
#ifndef ZORV_ZORVBOOK_ZORVBOOK_MAIN_H
#define ZORV_ZORVBOOK_ZORVBOOK_MAIN_H

#include <cstdio>

namespace zorv {

/// Runs zorvbook with the arguments (argv[0] the program's name), writing
/// to out and err; returns the exit status. close_out closes out at the
/// end, so that a failure to close it is said too.
int zorvbook_main(int argc, const char* const* argv, FILE* out, FILE* err, bool close_out = false);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_ZORVBOOK_MAIN_H
