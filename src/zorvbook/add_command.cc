#include "writing/add.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::add_command {

namespace {

struct Options {
  std::string into;
  bool hide_year = false;
  CLI::App* command = nullptr;  // whose remaining words are the line's
};

void declare_options(CLI::App& command, Options& options) {
  // The words are read here: a date without a year (--02-03) starts like an
  // option.
  command.prefix_command();
  command.footer(
      "Forms:\n"
      "  zorvbook add --into FILE birthday YYYY-MM-DD|--MM-DD [--hide-year] TEXT...\n"
      "  zorvbook add --into FILE event YYYY-MM-DD|--MM-DD TEXT...\n"
      "  zorvbook add --into FILE message TEXT...");
  command.add_option("--into", options.into, "The datebook file to write into (made when missing)");
  command.add_flag("--hide-year", options.hide_year,
                   "For a birthday: ZORV shows it without its year (column 10 is C)");
  options.command = &command;
}

int run(const Options& options, Terminal& terminal) {
  std::vector<std::string> words;
  if (!options.into.empty()) words = {"--into", options.into};
  if (options.hide_year) words.push_back("--hide-year");
  for (const std::string& word : options.command->remaining()) words.push_back(word);
  AddRequest request;
  if (const std::string problem = parse_add(words, request); !problem.empty()) {
    return terminal.usage_error(problem);
  }
  bool already_there = false;
  const WriteResult result = add_line(request, already_there);
  if (result.status == WriteResult::refused || result.status == WriteResult::failed) {
    terminal.say(result.message);
    return result.status == WriteResult::refused ? usage_status : 1;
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
