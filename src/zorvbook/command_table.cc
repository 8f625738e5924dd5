#include "zorvbook/command_table.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "agenda/upcoming.h"
#include "book/inputs.h"
#include "book/text.h"
#include "datebook/library.h"
#include "platform/ascii.h"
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

// The edits (a letter added, left out, changed, or two side by side
// swapped) that make one word of another.
size_t edits_between(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// What to say of a first word that is no subcommand: the one it is a
// slip for (two edits at most, fewer than its letters; or the start of
// one alone), else every name.
std::string no_such_command(const std::string& word) {
  const std::string folded = ascii_lower(word);
  const char* nearest = nullptr;
  size_t least = 3;
  size_t starting = 0;
  const char* started = nullptr;
  for (const Command& command : commands) {
    const std::string name = command.name;
    const size_t edits = edits_between(folded, name);
    if (edits < least && edits < folded.size()) {
      least = edits;
      nearest = command.name;
    }
    if (folded.size() >= 2 && name.rfind(folded, 0) == 0) {
      ++starting;
      started = command.name;
    }
  }
  if (nearest == nullptr && starting == 1) nearest = started;
  if (nearest != nullptr) {
    return "there is no subcommand '" + word + "': did you mean '" + nearest + "'?";
  }
  return "there is no subcommand '" + word + "': give one of " + command_names();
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

  // A mistyped subcommand is named, with the one it is a slip for.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const Command& command : commands) known = known || strcmp(argv[1], command.name) == 0;
    if (!known) return terminal.usage_error(no_such_command(argv[1]));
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
