#include "book/inputs.h"
#include "checker/checker.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::check_command {

namespace {

struct Options {
  std::vector<std::string> paths;
};

void declare_options(CLI::App& command, Options& options) {
  command.add_option(
      "PATH", options.paths,
      "A library directory or a datebook file (default: ZORV_LIBRARY, else the current directory)");
}

int run(const Options& options, Terminal& terminal) {
  ShownDate now;
  if (!terminal.today(now)) return 1;
  const CheckContext context{now.year, now.month, now.day};
  const std::vector<std::string> paths =
      options.paths.empty() ? std::vector<std::string>{default_library()} : options.paths;
  // A folder without a datebook is the wrong place: said on standard
  // error, and the check fails.
  bool wrong_place = false;
  for (const std::string& path : paths) {
    if (path_kind(path) != PathKind::directory || !check_library_dir(path).is_ok()) continue;
    if (const Outcome held = check_holds_datebook(path); !held.is_ok()) {
      terminal.say(held.message);
      wrong_place = true;
    }
  }
  const Diagnostics diagnostics = check_paths(paths, context);
  for (const Diagnostic& diagnostic : diagnostics.items()) terminal.diagnostic(diagnostic, true);
  // The count of findings that could not be written would be the second
  // line on standard error; the failure is said alone.
  if (diagnostics.errors() + diagnostics.warnings() > 0 && terminal.flush()) {
    terminal.say(diagnostics.summary());
  }
  return diagnostics.errors() > 0 || wrong_place ? 1 : 0;
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::check_command
