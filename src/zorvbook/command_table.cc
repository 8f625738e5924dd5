#include "zorvbook/command_table.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "agenda/upcoming.h"
#include "book/inputs.h"
#include "book/text.h"
#include "datebook/library.h"
#include "version.h"
#include "zorvbook/zorvbook_main.h"

namespace zorv {

namespace {

// One row per subcommand: its name and summary, and how to declare its
// options, which returns the run bound to them.
struct Command {
  const char* name;
  const char* summary;
  CommandRun (*declare)(CLI::App& command);
};

#define ZORVBOOK_COMMAND(name, summary) {#name, summary, name##_command::declare},
const Command commands[] = {
#include "zorvbook/commands.def"
};
#undef ZORVBOOK_COMMAND

// Every subcommand's name, for a message: "check, upcoming, import, export, add or
// month".
std::string command_names() {
  std::string names;
  const size_t count = sizeof commands / sizeof commands[0];
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += commands[i].name;
  }
  return names;
}

}  // namespace

int zorvbook_main(int argc, const char* const* argv, FILE* out, FILE* err, bool close_out) {
  Terminal terminal(out, err, close_out);
  CLI::App app("Checks ZORV's datebooks and lists what they hold for the days ahead.", "zorvbook");
  app.set_version_flag("--version", std::string("zorvbook ") + zorv_version);
  app.require_subcommand(1);
  app.fallthrough(false);

  std::vector<std::pair<CLI::App*, CommandRun>> runs;
  for (const Command& command : commands) {
    CLI::App* sub = app.add_subcommand(command.name, command.summary);
    runs.emplace_back(sub, command.declare(*sub));
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    terminal.write(app.help());
    return terminal.finish(0);
  } catch (const CLI::CallForAllHelp&) {
    terminal.write(app.help("", CLI::AppFormatMode::All));
    return terminal.finish(0);
  } catch (const CLI::CallForVersion&) {
    terminal.write(std::string("zorvbook ") + zorv_version + "\n");
    return terminal.finish(0);
  } catch (const CLI::ParseError& e) {
    return terminal.usage_error(e.what());
  }
  for (const auto& [sub, run] : runs) {
    if (!sub->parsed()) continue;
    // Memory that runs out is a failure said, never an abort: a write
    // under way has left its file as it was (writing/file_write.h).
    try {
      return terminal.finish(run(terminal));
    } catch (const std::bad_alloc&) {
      terminal.say(std::string(sub->get_name()) + ": out of memory; nothing more was done");
      return terminal.finish(1);
    }
  }
  return terminal.usage_error("give a subcommand: " + command_names());
}

}  // namespace zorv
