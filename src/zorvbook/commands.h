// zorvbook's command line: its subcommands and their options.
#ifndef ZORV_ZORVBOOK_COMMANDS_H
#define ZORV_ZORVBOOK_COMMANDS_H

#include <cstdio>

namespace zorv {

/// Runs zorvbook with the program's arguments and returns its exit status:
/// 0, 1 when a problem was found (check) or a library cannot be read, 2
/// after a usage error.
int zorvbook_main(int argc, const char* const* argv, FILE* out, FILE* err);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_COMMANDS_H
