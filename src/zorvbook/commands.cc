/*
 * Builds the zorvbook command line from a table of subcommands, runs the one chosen and turns its
 * result into an exit status. zorvbook_main() binds each row's options and run before parsing, so
 * that parsing fills the options the run later reads. Output goes through one Terminal, which
 * remembers the first failure of standard output; finish() reports it and overrides the run's
 * status. The other functions word library and file problems for the subcommands.
 */
#include "zorvbook/commands.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "datebook/library.h"
#include "version.h"
#include "zorvbook/command.h"
#include "zorvbook/inputs.h"
#include "zorvbook/text.h"
#include "zorvbook/upcoming.h"

namespace zorv {

// Success here may only mean that the text reached the stdio buffer. A full disk can show up as
// late as flush() or the fclose() in finish().
bool Terminal::write(std::string_view text) {
  if (failed_) return false;
  if (fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

bool Terminal::flush() {
  // ferror() can report an older failure without setting errno; cleared first, errno cannot pass
  // on an unrelated reason, and finish() falls back to "write error" for 0.
  errno = 0;
  if (!failed_ && (fflush(out_) != 0 || ferror(out_))) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

void Terminal::say(const std::string& message) {
  flush();  // what was printed before comes first in a shared file
  fprintf(err_, "zorvbook: %s\n", printable(message).c_str());
}

void Terminal::diagnostic(const Diagnostic& diagnostic, bool to_output) {
  const std::string line = render(diagnostic);
  if (to_output) {
    write(line);
  } else {
    fputs(line.c_str(), err_);
  }
}

int Terminal::usage_error(const std::string& reason) {
  fprintf(err_, "zorvbook: %s (see zorvbook --help)\n", printable(reason).c_str());
  return usage_status;
}

// Closing can fail too, so it comes before the status is decided. After fclose() the stream is
// gone even on failure, so a finish() that closes must be the last use of out_. An error recorded
// earlier is kept.
int Terminal::finish(int status) {
  flush();
  if (close_out_) {
    errno = 0;
    if (fclose(out_) != 0 && !failed_) {
      failed_ = true;
      error_ = errno;
    }
    close_out_ = false;
  }
  if (!failed_) return status;
  fprintf(err_, "zorvbook: cannot write standard output: %s\n",
          error_ != 0 ? strerror(error_) : "write error");
  return 1;
}

ShownDate today() {
  // localtime_r() need not read TZ by itself, so tzset() comes first.
  tzset();
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return shown_date(1970, 1, 1);
  return shown_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int library_unreadable(Terminal& terminal, const std::string& library, int error) {
  char tried[library_dir_room];
  library_access_dir(library.c_str(), tried);
  terminal.say(std::string("cannot read the library directory '") +
               (tried[0] != '\0' ? tried : ".") + "': " + strerror(error));
  return 1;
}

std::string library_problem(const std::string& library) {
  if (library.empty()) return path_problem(library);
  // Judges length only; whether the directory exists shows when it is read. The message spells out
  // 255 and must follow library_dir_max.
  if (library.size() > library_dir_max)
    return "the library directory is longer than 255 characters";
  return "";
}

int report_unread(Terminal& terminal, const std::vector<Unread>& unread) {
  for (const Unread& file : unread) terminal.say(file.path + ": " + read_problem(file.outcome));
  return unread.empty() ? 0 : 1;
}

namespace {

// One row per subcommand: its name and summary, and how to declare its
// options, which returns the run bound to them.
struct Command {
  const char* name;
  const char* summary;
  std::function<int(Terminal&)> (*declare)(CLI::App& command);
};

template <class Options, void (*declare_options)(CLI::App&, Options&),
          int (*run)(const Options&, Terminal&)>
std::function<int(Terminal&)> bound(CLI::App& command) {
  // The options must outlive this call: the parser writes into them later, and the run reads them
  // after that. The returned function shares their ownership, and std::function needs something it
  // can copy, which rules out a unique_ptr.
  auto options = std::make_shared<Options>();
  declare_options(command, *options);
  return [options](Terminal& terminal) { return run(*options, terminal); };
}

#define ZORVBOOK_COMMAND(name, summary) \
  {#name, summary, bound<name##_command::Options, name##_command::declare, name##_command::run>},
const Command commands[] = {
#include "zorvbook/commands.def"
};
#undef ZORVBOOK_COMMAND

// Every subcommand's name, for a message: "check, upcoming, import or export".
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

  // The App pointers belong to app, so they are valid only while it lives.
  std::vector<std::pair<CLI::App*, std::function<int(Terminal&)>>> runs;
  for (const Command& command : commands) {
    CLI::App* sub = app.add_subcommand(command.name, command.summary);
    runs.emplace_back(sub, command.declare(*sub));
  }

  // CLI11 derives the help and version exceptions from ParseError, so its handler must stay last,
  // or --help would end as a usage error with status 2.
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
    if (sub->parsed()) return terminal.finish(run(terminal));
  }
  return terminal.usage_error("give a subcommand: " + command_names());
}

}  // namespace zorv
