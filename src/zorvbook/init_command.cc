// zorvbook init: a library to start from, and the line that tells ZORV and
// zorvbook where it is.
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "book/inputs.h"
#include "book/starter.h"
#include "writing/file_write.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::init_command {

namespace {

struct Options {
  std::string folder;
};

void declare_options(CLI::App& command, Options& options) {
  command.add_option("DIR", options.folder,
                     "The library folder to make (default: ~/cal); the folders on the way are "
                     "made too");
  command.footer(
      "It holds one datebook to start from, mine.own, whose comments show each kind of line. "
      "The line to add to the shell's start-up file is written to standard output "
      "(zorvbook init >> ~/.profile keeps it); what was done, to standard error.");
}

// Makes the folder and those on the way (as mkdir -p): "" or why not.
std::string make_folders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0777) == 0) continue;
    const int error = errno;
    struct stat status;
    if (error == EEXIST && stat(part.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
    if (error == EEXIST) return part + " is there and is not a folder";
    return "cannot make " + part + ": " + strerror(error);
  }
  return "";
}

// A word the shell reads as it is: in single quotes.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int run(const Options& options, Terminal& terminal) {
  std::string folder = options.folder;
  if (folder.empty()) {
    const char* home = getenv("HOME");
    if (home == nullptr || *home == '\0') {
      return terminal.usage_error("HOME is not set: give the folder to make, zorvbook init DIR");
    }
    folder = std::string(home) + "/cal";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (const Outcome problem = check_library_dir(folder); !problem.is_ok()) {
    return terminal.usage_error(problem.message);
  }
  if (const std::string why = make_folders(folder); !why.empty()) {
    terminal.say(why + "; nothing made");
    return 1;
  }
  // Where it is from anywhere: the line must not depend on the folder
  // init ran in.
  char resolved[PATH_MAX];
  const std::string library = realpath(folder.c_str(), resolved) != nullptr ? resolved : folder;
  if (const Outcome problem = check_library_dir(library); !problem.is_ok()) {
    return terminal.usage_error(problem.message);
  }
  const std::string starter = library + "/" + std::string(starter_name);
  std::string done;  // what was made, said once the line is written
  bool holds_datebooks = false;
  if (const int error = find_datebook(library, holds_datebooks); error != 0) {
    terminal.say("cannot read " + library + ": " + strerror(error) + "; nothing made");
    return 1;
  }
  if (holds_datebooks) {
    // A library already: nothing of it changes.
    done = library + " holds datebooks already: nothing made, nothing changed";
  } else {
    bool wrote = false;
    const Outcome written =
        change_datebook(starter, [&wrote](const std::string& old_bytes, std::string& bytes) {
          bytes = old_bytes.empty() ? std::string(starter_datebook()) : old_bytes;
          wrote = old_bytes.empty();
          return Outcome::done();
        });
    if (const int status = terminal.outcome(written); status != 0) return status;
    done = wrote ? "made " + starter + ", a datebook to start from"
                 : starter + " is there already: left as it is";
  }
  // The line first: when it cannot be written, that failure is said alone.
  if (!terminal.write("export ZORV_LIBRARY=" + shell_quoted(library) + "\n") || !terminal.flush()) {
    return 1;
  }
  terminal.say(done);
  const char* named = getenv("ZORV_LIBRARY");
  terminal.say(named != nullptr && library == named
                   ? "ZORV_LIBRARY names it already, as the line above does"
                   : "ZORV and zorvbook read it from any folder once ZORV_LIBRARY names it: add "
                     "the line above to your shell's start-up file (~/.profile, ~/.bashrc or "
                     "~/.zshrc)");
  return 0;
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::init_command
