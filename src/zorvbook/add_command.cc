/*
 * Adds one entry to a datebook file from the words of a command line. Declaring the command leaves
 * its words unparsed, and running it hands them to parse_add(), which fills one AddRequest that
 * the date check, the write and the final output all share. Each step returns early on a problem,
 * so add_line() is reached only once the words and the dates have been accepted.
 */
#include "writing/add.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::add_command {

namespace {

struct Options {
  CLI::App* command = nullptr;  // whose words, all of them, are add's to read
};

void declare_options(CLI::App& command, Options& options) {
  // Every word is read by parse_add(), once: a date without a year
  // (--02-03) starts like an option, and --into may stand anywhere.
  command.prefix_command();
  command.footer(
      "Forms:\n"
      "  zorvbook add --into FILE birthday YYYY-MM-DD|--MM-DD [--hide-year] TEXT...\n"
      "  zorvbook add --into FILE event YYYY-MM-DD|--MM-DD TEXT...\n"
      "  zorvbook add --into FILE message TEXT...\n"
      "  zorvbook add --into FILE reminder WHEN TEXT...\n"
      "\n"
      "WHEN, one argument: 2027-03-14 (once), 'every day from 2027-01-04', 'every weekday\n"
      "from 2027-01-04', 'every 10 days from 2027-01-04', 'every week from 2026-01-06',\n"
      "'every 3 weeks from 2026-01-06', 'every Mon, Wed, Fri from 2027-01-04', 'every month\n"
      "from 2026-01-15', 'every 3 months from 2026-01-15', 'every year from 2027-03-14',\n"
      "'every 2 years from 2027-03-14', 'second Sunday of May' (first to fifth, last,\n"
      "second-to-last), 'last Friday of every month', 'every Monday', 'every Sunday of\n"
      "December', 'day 1 of every month', 'last day of every month', Easter, Easter+49,\n"
      "Easter-2\n"
      "\n"
      "Options, anywhere among the words (-- ends them):\n"
      "  --into FILE, --into=FILE  The datebook file to write into (made when missing)\n"
      "  --hide-year               For a birthday: ZORV shows it without its year (column 10 "
      "is C)\n"
      "\n"
      "For a reminder, each written as a clause on a '+' line below it:\n"
      "  --at TIME                 A time of day, or a span of one: 18:00, 6pm, 6:30 pm,\n"
      "                            18:00-19:30 (written 24-hour)\n"
      "  --from DATE               The first day a rule without a date falls on\n"
      "  --until DATE              The last day it falls on\n"
      "  --times N                 It falls N times from its start, then ends\n"
      "  --except DATE             A day it is not shown; again for more\n"
      "  --for N                   Each time, it lasts N days\n"
      "  --weekend MOVE            Off a Saturday or Sunday: before (to Friday), after (to\n"
      "                            Monday), nearest, or skip\n"
      "\n"
      "For a birthday, an event or a reminder:\n"
      "  --warn N                  ZORV announces it under 'Coming up...' on each of the N\n"
      "                            days before it (1 to 365)");
  // Borrowed, not owned: run() reads both the leftover words and the help text through this
  // pointer, so it must be set before run() and the CLI::App must outlive it.
  options.command = &command;
}

int run(const Options& options, Terminal& terminal) {
  // The forms of WHEN and the options are in add's help.
  terminal.refusals_point_at("zorvbook add --help");
  AddRequest request;
  if (const Outcome problem = parse_add(options.command->remaining(), request); !problem.is_ok()) {
    return terminal.usage_error(problem.message);
  }
  // Answered before today's date is asked for or add_line() is called, so help depends on neither.
  if (request.help) {
    terminal.write(options.command->help());
    return 0;
  }
  // Fetched before the write, so that without a date to compare against the command ends with 1
  // and adds nothing.
  ShownDate today;
  if (!terminal.today(today)) return 1;
  if (const Outcome past = check_not_past(request, today); !past.is_ok()) {
    return terminal.usage_error(past.message);
  }
  bool already_there = false;
  // A nonzero status is passed on as the exit status; already_there is looked at only after a zero
  // one.
  if (const int status = terminal.outcome(add_line(request, already_there)); status != 0) {
    return status;
  }
  // A duplicate counts as success: the exit status is 0, and the entry goes into a say() message
  // instead of being written out as added.
  if (already_there) {
    terminal.say(request.into + " holds it already: " + request.line);
    return 0;
  }
  // The entry line comes first, then its clauses, each ended by a line feed: two clauses make
  // three lines, none makes one.
  std::string written = request.line + "\n";
  for (const std::string& line : request.clause_lines) written += line + "\n";
  terminal.write(written);
  return 0;
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::add_command
