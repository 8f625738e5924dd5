/*
 * Draws a month or a whole year of a library's datebooks on standard output. A MonthRequest starts
 * out with today's date, the words of the command line then override its year and month or name
 * the library, and draw_month turns it into text. The library and the year are checked before
 * anything is drawn, so a usage error prints no part of a calendar.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "agenda/month.h"
#include "book/dates.h"
#include "book/inputs.h"
#include "datebook/library.h"
#include "platform/ascii.h"
#include "settings/settings.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::month_command {

namespace {

struct Options {
  bool year = false;
  bool monday = false;
  std::vector<std::string> words;  // [YYYY-MM | YYYY] [PATH]
};

void declare_options(CLI::App& command, Options& options) {
  command.add_flag("--year", options.year, "The twelve months of the year, marks only");
  command.add_flag("--monday", options.monday, "Weeks from Monday (ZORV's start on Sunday)");
  command.add_option("WHEN", options.words,
                     "The month (10, Oct, October, 2026-10 or 2026/10; default: this month, in "
                     "the zone TZ names) or the year (2027), and the library directory (default: "
                     "ZORV_LIBRARY, else the current directory), in either order");
}

int run(const Options& options, Terminal& terminal) {
  MonthRequest request;
  if (!terminal.today(request.today)) return 1;
  request.year = request.today.year;
  // Month 0 asks for the whole year. --year wins over a month given in a word too: "--year
  // 2026-10" draws all of 2026.
  request.month = options.year ? 0 : request.today.month;
  request.monday_first = options.monday;
  std::string library, when;
  // Each word is a month (or a year) or the library directory, in either
  // order: a word written as a month is one (a folder named so is ./10).
  for (const std::string& word : options.words) {
    // Refused here because an empty library or when means "not given yet" below; an empty word
    // would slip past the checks for a second one.
    if (word.empty()) {
      return terminal.usage_error(
          "an empty word is neither a month (10, Oct, 2026-10, 2027) nor a library directory");
    }
    int32_t year = 0, month = 0;
    std::string why;
    // Today's year serves a word that has none: in 2026, "Oct" gives October 2026.
    switch (parse_month_word(word, request.today.year, year, month, why)) {
      case MonthWord::no_such: return terminal.usage_error(why);
      case MonthWord::not_one:
        if (!library.empty()) return terminal.usage_error("too many words: '" + word + "'");
        library = word;
        break;
      case MonthWord::month:
      case MonthWord::year:
        if (!when.empty()) return terminal.usage_error("too many words: '" + word + "'");
        when = word;
        request.year = year;
        request.month = options.year ? 0 : month;
        break;
    }
  }
  request.library = library.empty() ? default_library() : library;
  if (const Outcome problem = check_library_dir(request.library); !problem.is_ok()) {
    return terminal.usage_error(problem.message);
  }
  if (const int status = terminal.outcome(check_holds_datebook(request.library)); status != 0) {
    return status;
  }
  if (request.year > last_listed_year) return terminal.usage_error("the years go to 9999");
  // Escape codes only on a terminal that takes them; colour unless
  // NO_COLOR says otherwise (reverse video is not colour: today stays
  // marked).
  const char* term = getenv("TERM");
  const char* no_colour = getenv("NO_COLOR");
  // An unset TERM counts as a terminal without escapes, and the null test has to come before
  // strcmp.
  request.escapes = isatty(STDOUT_FILENO) && !(term != nullptr && strcmp(term, "dumb") == 0);
  // A NO_COLOR that is set but empty leaves colour on. With TERM=xterm and NO_COLOR=1, escapes is
  // true and colour false.
  request.colour = request.escapes && (no_colour == nullptr || *no_colour == '\0');

  UpcomingResult result;
  const std::string drawing = draw_month(request, result);
  // Checked before the write, so a library that cannot be listed does not pass for an empty month.
  if (result.listing_error != 0) {
    return library_unreadable(terminal, request.library, result.listing_error);
  }
  terminal.write(drawing);
  // Files that could not be read do not hold back the drawing; they are reported after it and
  // decide the exit status.
  return report_unread(terminal, result.unread);
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::month_command
