#include "writing/add.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::add_command {

namespace {

struct Options {
  CLI::App* command = nullptr;  // whose words, all of them, are add's to read
};

void declare_options(CLI::App& command, Options& options) {
  // Every word is read by parse_add(), once: a date without a year
  // (--02-03) starts like an option, and --into may stand anywhere.
  command.prefix_command();
  command.footer(
      "Forms:\n"
      "  zorvbook add --into FILE birthday YYYY-MM-DD|--MM-DD [--hide-year] TEXT...\n"
      "  zorvbook add --into FILE event YYYY-MM-DD|--MM-DD TEXT...\n"
      "  zorvbook add --into FILE message TEXT...\n"
      "  zorvbook add --into FILE reminder WHEN TEXT...\n"
      "\n"
      "WHEN, one argument: 2027-03-14 (once), 'every week from 2026-01-06', 'every 2 weeks\n"
      "from 2026-01-06', 'every month from 2026-01-15', 'second Sunday of May' (first to\n"
      "fifth, last, second-to-last), 'last Friday of every month', 'every Monday', 'every\n"
      "Sunday of December', 'day 1 of every month', 'last day of every month', Easter,\n"
      "Easter+49, Easter-2\n"
      "\n"
      "Options, anywhere among the words (-- ends them):\n"
      "  --into FILE, --into=FILE  The datebook file to write into (made when missing)\n"
      "  --hide-year               For a birthday: ZORV shows it without its year (column 10 "
      "is C)");
  options.command = &command;
}

int run(const Options& options, Terminal& terminal) {
  AddRequest request;
  if (const Outcome problem = parse_add(options.command->remaining(), request); !problem.is_ok()) {
    return terminal.usage_error(problem.message);
  }
  if (request.help) {
    terminal.write(options.command->help());
    return 0;
  }
  bool already_there = false;
  if (const int status = terminal.outcome(add_line(request, already_there)); status != 0) {
    return status;
  }
  if (already_there) {
    terminal.say(request.into + " holds it already: " + request.line);
    return 0;
  }
  terminal.write(request.line + "\n");
  return 0;
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::add_command
