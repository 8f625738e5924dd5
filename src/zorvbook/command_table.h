// zorvbook's subcommands, as the command table (command_table.cc) knows
// them: each is a namespace NAME_command, as commands.def lists them, whose
// declare() puts its options on the command line and returns its run bound
// to them. Its Options are its own, in its NAME_command.cc.
#ifndef ZORV_ZORVBOOK_COMMAND_TABLE_H
#define ZORV_ZORVBOOK_COMMAND_TABLE_H

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>

#include "zorvbook/terminal.h"

namespace zorv {

/// A subcommand's run, bound to the options the command line gave it;
/// returns the exit status.
using CommandRun = std::function<int(Terminal&)>;

/// Declares a subcommand's options on its CLI::App, into an Options of its
/// own, and binds run to them.
template <class Options>
CommandRun bind_options(CLI::App& command, void (*declare_options)(CLI::App&, Options&),
                        int (*run)(const Options&, Terminal&)) {
  auto options = std::make_shared<Options>();
  declare_options(command, *options);
  return [options, run](Terminal& terminal) { return run(*options, terminal); };
}

#define ZORVBOOK_COMMAND(name, summary)    \
  namespace name##_command {               \
    CommandRun declare(CLI::App& command); \
  }
#include "zorvbook/commands.def"
#undef ZORVBOOK_COMMAND

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_COMMAND_TABLE_H
