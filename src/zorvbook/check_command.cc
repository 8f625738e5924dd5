#include "checker/checker.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::check_command {

namespace {

struct Options {
  std::vector<std::string> paths;
};

void declare_options(CLI::App& command, Options& options) {
  command.add_option("PATH", options.paths,
                     "A library directory or a datebook file (default: the current directory)");
}

int run(const Options& options, Terminal& terminal) {
  ShownDate now;
  if (!terminal.today(now)) return 1;
  const CheckContext context{now.year, now.month, now.day};
  const Diagnostics diagnostics =
      check_paths(options.paths.empty() ? std::vector<std::string>{"."} : options.paths, context);
  for (const Diagnostic& diagnostic : diagnostics.items()) terminal.diagnostic(diagnostic, true);
  // The count of findings that could not be written would be the second
  // line on standard error; the failure is said alone.
  if (diagnostics.errors() + diagnostics.warnings() > 0 && terminal.flush()) {
    terminal.say(diagnostics.summary());
  }
  return diagnostics.errors() > 0 ? 1 : 0;
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::check_command
