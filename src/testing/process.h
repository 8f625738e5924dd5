// Runs the built programs as processes, for tests of the whole program.
#ifndef ZORV_TESTING_PROCESS_H
#define ZORV_TESTING_PROCESS_H

#include <string>
#include <vector>

struct ProcessResult {
  std::string out;    // standard output
  std::string err;    // standard error
  int status = -1;    // exit status, or -1 when the process did not exit normally
  int signal = 0;     // the signal that ended it, or 0
  bool hung = false;  // killed after the timeout
};

struct ProcessOptions {
  std::string directory;                 // working directory; empty keeps the test's
  std::vector<std::string> environment;  // "NAME=value"; TZ=UTC when none is given
  std::string stdout_path;               // a file for standard output instead of a capture
  bool merge_stderr = false;             // standard error into the same capture as standard output
  int timeout_seconds = 60;              // then the process is killed and counts as hung
  std::string stdin_path;                // a file for standard input; /dev/null when empty
  bool stdout_to_closed_pipe = false;    // a pipe that no one reads, with SIGPIPE ignored
  bool unprivileged = false;             // as nobody when the test runs as root
};

/// Runs a program with the arguments and waits for it, at most the timeout.
ProcessResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options = ProcessOptions());

/// Runs ZORV.
ProcessResult run_zorv(const std::vector<std::string>& arguments,
                       const ProcessOptions& options = ProcessOptions());

/// The zorvbook the tests run: the one built beside them, or the one the
/// environment variable ZORVBOOK_UNDER_TEST names.
const char* zorvbook_path();

/// Runs zorvbook.
ProcessResult run_zorvbook(const std::vector<std::string>& arguments,
                           const ProcessOptions& options = ProcessOptions());

/// The banner every run starts with.
extern const char* const zorv_banner;

/// The closing line of a normal run.
extern const char* const zorv_closing;

#endif  // ZORV_TESTING_PROCESS_H
