// The terminal of zorvbook's commands: the one part of zorvbook that prints
// and chooses the exit status.
#ifndef ZORV_ZORVBOOK_TERMINAL_H
#define ZORV_ZORVBOOK_TERMINAL_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "book/diagnostics.h"
#include "book/outcome.h"
#include "settings/shown_date.h"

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

  /// A usage error: its reason in one line, and where help is; returns
  /// usage_status.
  int usage_error(const std::string& reason);

  /// The help a command's refusals point at ("zorvbook add --help"), for
  /// usage_error() and for the refusals outcome() says; without it,
  /// usage_error() points at "zorvbook --help" and a refusal at nothing.
  void refusals_point_at(std::string help) { help_ = std::move(help); }

  /// Says an operation's notes and, when it did not go well, why; returns
  /// 0 when it went well, usage_status when it was refused, else 1.
  int outcome(const Outcome& outcome);

  /// Today, in the time zone TZ names; false, when the clock gives a time
  /// the local calendar cannot hold, once that is said.
  bool today(ShownDate& date);

  /// The status to exit with: status, or 1 once standard output could not
  /// be written (or closed), which is then said.
  int finish(int status);

  /// Writes out what standard output holds; false once it has failed (what
  /// is said of that output then has nothing to speak of).
  bool flush();

 private:
  FILE* out_;
  FILE* err_;
  bool close_out_;
  bool failed_ = false;
  int error_ = 0;
  std::string help_;
};

/// Says that the library directory cannot be read, as ZORV names it, and
/// returns the status of a failure.
int library_unreadable(Terminal& terminal, const std::string& library, int error);

/// Says which datebook files could not be read and why; returns 1 when
/// any could not, else 0.
int report_unread(Terminal& terminal, const std::vector<Unread>& unread);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_TERMINAL_H
