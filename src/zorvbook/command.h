// The command layer: the one part of zorvbook that prints to the terminal
// and chooses the exit status. Each subcommand is a namespace NAME_command
// with its Options, declare() (its options on the command line) and run().
#ifndef ZORV_ZORVBOOK_COMMAND_H
#define ZORV_ZORVBOOK_COMMAND_H

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "records/shown_date.h"
#include "zorvbook/diagnostics.h"

namespace zorv {

struct Unread;

/// The status of a bad argument.
constexpr int usage_status = 2;

/// Standard output and standard error, with every write to standard output
/// checked.
class Terminal {
 public:
  Terminal(FILE* out, FILE* err, bool close_out) : out_(out), err_(err), close_out_(close_out) {}

  /// Writes to standard output; false once a write has failed, after
  /// which nothing more is written.
  bool write(std::string_view text);

  /// One line on standard error: "zorvbook: " and the message, shown
  /// safely (printable()).
  void say(const std::string& message);

  /// A diagnostic, on standard output (to) or standard error.
  void diagnostic(const Diagnostic& diagnostic, bool to_output);

  /// A usage error: its reason in one line; returns usage_status.
  int usage_error(const std::string& reason);

  /// The status to exit with: status, or 1 once standard output could not
  /// be written (or closed), which is then said.
  int finish(int status);

 private:
  bool flush();  // false once standard output failed

  FILE* out_;
  FILE* err_;
  bool close_out_;
  bool failed_ = false;
  int error_ = 0;
};

/// Today, in the time zone TZ names.
ShownDate today();

/// Says that the library directory cannot be read, as ZORV names it, and
/// returns the status of a failure.
int library_unreadable(Terminal& terminal, const std::string& library, int error);

/// Why a library directory given on the command line cannot be read, or ""
/// when it can be tried.
std::string library_problem(const std::string& library);

/// Says which datebook files could not be read and why; returns 1 when
/// any could not, else 0.
int report_unread(Terminal& terminal, const std::vector<Unread>& unread);

// One namespace a subcommand; its name is the subcommand's, as
// commands.def lists them.
#define ZORVBOOK_COMMAND(name, summary)                  \
  namespace name##_command {                             \
    struct Options;                                      \
    void declare(CLI::App& command, Options& options);   \
    int run(const Options& options, Terminal& terminal); \
  }
#include "zorvbook/commands.def"
#undef ZORVBOOK_COMMAND

namespace check_command {
struct Options {
  std::vector<std::string> paths;
};
}  // namespace check_command

namespace upcoming_command {
struct Options {
  std::string from;
  int days = 7;
  std::string format = "text";
  std::string library = ".";
};
}  // namespace upcoming_command

namespace import_command {
struct Options {
  std::vector<std::string> inputs;
  std::string into;
  std::string sync;
  bool one_off = false;
};
}  // namespace import_command

namespace export_command {
struct Options {
  std::vector<std::string> paths;
  std::string leap_day;  // "": as ZORV shows 29 February
};
}  // namespace export_command

namespace add_command {
struct Options {
  std::string into;
  bool hide_year = false;
  CLI::App* command = nullptr;  // whose remaining words are the line's
};
}  // namespace add_command

namespace month_command {
struct Options {
  bool year = false;
  bool monday = false;
  std::vector<std::string> words;  // [YYYY-MM | YYYY] [PATH]
};
}  // namespace month_command

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_COMMAND_H
