/*
 * Turns the command line into an export request and streams the resulting calendar to standard
 * output as it is produced. The options are filled in when the command line is parsed, after
 * declare() has returned, and run() reads them later. Diagnostics are collected during the export
 * and go to standard error afterwards, so they never mix with the calendar text.
 */
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "book/inputs.h"
#include "exchange/export.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::export_command {

namespace {

struct Options {
  std::vector<std::string> paths;
  std::string leap_day;  // "": as ZORV shows 29 February
};

void declare_options(CLI::App& command, Options& options) {
  command.add_option(
      "PATH", options.paths,
      "A library directory or a datebook file (default: ZORV_LIBRARY, else the current directory)");
  command
      .add_option("--leap-day", options.leap_day,
                  "29 February in common years: skip, feb28 or mar1 (default: a birthday on 28 "
                  "February, an event not at all, as ZORV shows them)")
      ->check(CLI::IsMember({"skip", "feb28", "mar1"}));
}

int run(const Options& options, Terminal& terminal) {
  ExportRequest request;
  request.paths =
      options.paths.empty() ? std::vector<std::string>{default_library()} : options.paths;
  // The option's check admits three words, so the last case is reached when --leap-day was not
  // given.
  request.leap_day = options.leap_day == "skip"    ? LeapDay::skip
                     : options.leap_day == "feb28" ? LeapDay::feb28
                     : options.leap_day == "mar1"  ? LeapDay::mar1
                                                   : LeapDay::zorv;
  // The DTSTAMP of every event: SOURCE_DATE_EPOCH, for a calendar that is
  // the same to the byte in every run, else now.
  request.stamp = time(nullptr);
  // An empty variable counts as unset; a value that parse_stamp() rejects ends the run before any
  // output.
  if (const char* epoch = getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    if (const std::string problem = parse_stamp(epoch, request.stamp); !problem.empty()) {
      terminal.say(problem);
      terminal.say("nothing exported");
      return 1;
    }
  }
  Diagnostics diagnostics;
  bool written = false;
  const bool whole = export_calendar(request, diagnostics, [&](std::string_view text) {
    // Set before the write, so even a failed first write counts as begun.
    written = true;
    return terminal.write(text);
  });
  for (const Diagnostic& diagnostic : diagnostics.items()) terminal.diagnostic(diagnostic, false);
  if (diagnostics.errors() > 0) {
    terminal.say(written ? "the calendar written is not whole" : "nothing exported");
  }
  // Warnings alone leave the status 0.
  return whole && diagnostics.errors() == 0 ? 0 : 1;
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::export_command
