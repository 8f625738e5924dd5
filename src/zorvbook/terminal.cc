/*
 * Sends a command's results to out_ and its messages to err_, and settles the exit status. The
 * first failed write, flush or close sets failed_ and keeps its errno in error_; from then on
 * write() and flush() return false without touching out_. Callers may therefore ignore those
 * results, since finish() reports the failure and returns 1. finish() comes last, as it may close
 * out_.
 */
#include "zorvbook/terminal.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "agenda/upcoming.h"
#include "book/inputs.h"
#include "book/text.h"
#include "date/gregorian.h"
#include "datebook/library.h"

namespace zorv {

bool Terminal::write(std::string_view text) {
  if (failed_) return false;
  if (fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

bool Terminal::flush() {
  // Cleared first, so that an error known only from ferror() does not take the errno of some
  // earlier call; finish() then says "write error".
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
    // No flush here, unlike say().
    fputs(line.c_str(), err_);
  }
}

int Terminal::usage_error(const std::string& reason) {
  fprintf(err_, "zorvbook: %s (see %s)\n", printable(reason).c_str(),
          help_.empty() ? "zorvbook --help" : help_.c_str());
  return usage_status;
}

int Terminal::outcome(const Outcome& outcome) {
  for (const std::string& note : outcome.notes) say(note);
  switch (outcome.status) {
    case Outcome::ok: return 0;
    case Outcome::refused:
      // Both ways return usage_status; only the wording differs, as usage_error() adds where help
      // is.
      if (!help_.empty()) return usage_error(outcome.message);
      say(outcome.message);
      return usage_status;
    case Outcome::failed: say(outcome.message); return 1;
  }
  return 1;
}

int Terminal::finish(int status) {
  flush();
  if (close_out_) {
    errno = 0;
    // Closing can fail even after a good flush. An earlier failure keeps its own errno, being the
    // first cause.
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

bool Terminal::today(ShownDate& date) {
  int32_t year, month, day;
  if (!local_date(time(nullptr), year, month, day) || !is_valid_date(year, month, day)) {
    say("cannot tell today's date: the clock gives a time the local calendar cannot hold");
    return false;
  }
  date = shown_date(year, month, day);
  return true;
}

int library_unreadable(Terminal& terminal, const std::string& library, int error) {
  char tried[library_dir_room];
  library_access_dir(library.c_str(), tried);
  // An empty path is shown as ".", the current directory.
  terminal.say(std::string("cannot read the library directory '") +
               (tried[0] != '\0' ? tried : ".") + "': " + strerror(error));
  return 1;
}

int report_unread(Terminal& terminal, const std::vector<Unread>& unread) {
  for (const Unread& file : unread) terminal.say(file.path + ": " + read_problem(file.outcome));
  return unread.empty() ? 0 : 1;
}

}  // namespace zorv
