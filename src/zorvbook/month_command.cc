#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "agenda/month.h"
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
                     "YYYY-MM, or YYYY with --year (default: this month, in the zone TZ "
                     "names), then the library directory (default: the current directory)");
}

int run(const Options& options, Terminal& terminal) {
  MonthRequest request;
  request.today = today();
  request.year = request.today.year;
  request.month = options.year ? 0 : request.today.month;
  request.monday_first = options.monday;
  request.library = ".";
  std::vector<std::string> words = options.words;
  int32_t year = 0, month = 0;
  // A word that looks like a month or a year is one (a folder named so is
  // ./2026-13), and must be one that is.
  const auto looks_like_a_date = [](const std::string& word) {
    return word.size() >= 4 && std::all_of(word.begin(), word.begin() + 4, is_ascii_digit) &&
           (word.size() == 4 || word[4] == '-') &&
           std::all_of(word.begin() + std::min<size_t>(word.size(), 5), word.end(), is_ascii_digit);
  };
  if (!words.empty() && looks_like_a_date(words[0]) && !parse_month(words[0], year, month)) {
    return terminal.usage_error("'" + words[0] +
                                "' is not a month or a year: write YYYY-MM or YYYY, of the years "
                                "1 to 9999");
  }
  if (!words.empty() && parse_month(words[0], year, month)) {
    if (month == 0 && !options.year) {
      return terminal.usage_error("'" + words[0] + "' is a year: give --year, or YYYY-MM");
    }
    request.year = year;
    request.month = options.year ? 0 : month;
    words.erase(words.begin());
  }
  if (words.size() > 1) return terminal.usage_error("too many words: '" + words[1] + "'");
  if (!words.empty()) request.library = words[0];
  if (const std::string problem = library_problem(request.library); !problem.empty()) {
    return terminal.usage_error(problem);
  }
  if (request.year > 9999) return terminal.usage_error("the years go to 9999");
  const char* no_colour = getenv("NO_COLOR");
  request.colour = isatty(STDOUT_FILENO) && (no_colour == nullptr || *no_colour == '\0');

  UpcomingResult result;
  const std::string drawing = draw_month(request, result);
  if (result.listing_error != 0) {
    return library_unreadable(terminal, request.library, result.listing_error);
  }
  terminal.write(drawing);
  return report_unread(terminal, result.unread);
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::month_command
