
/*
 * Lists the entries of a run of days or, with --warned, those whose warning holds the first day,
 * as text, tsv or json. declare() binds the options to run(), which settles the first day, the
 * number of days and the library directory, in that order, before it reads entries. The plain
 * listing is written day by day from the callback of read_upcoming(), while run_warned() gathers
 * its whole output in one string. Both list what could be read and leave the final status to
 * report_unread(), so a listing can be printed and the status still be 1.
 */
#include "agenda/upcoming.h"
#include "book/dates.h"
#include "book/inputs.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "datebook/library.h"
#include "settings/settings.h"
#include "zorvbook/command_table.h"
#include "zorvbook/terminal.h"

namespace zorv::upcoming_command {

namespace {

struct Options {
  std::string from;
  int days = 7;
  std::string format = "text";
  std::string library;
  // Kept for its count(), which tells a PATH left out from one given as an empty string.
  CLI::Option* library_option = nullptr;  // not given: default_library()
  bool warned = false;
};

void declare_options(CLI::App& command, Options& options) {
  command.add_option("--days", options.days,
                     "How many days, from --from on (default 7; 1 is that day alone)");
  command.add_option("--from", options.from,
                     "The first day: YYYY-MM-DD, today (the default, in the zone TZ names) or "
                     "tomorrow");
  command
      .add_option("--format", options.format,
                  "text (for people, the default), tsv (a line an entry, for scripts) or json (one "
                  "document: an array of the days, each with its entries)")
      ->check(CLI::IsMember({"text", "tsv", "json"}));
  command.add_flag("--warned", options.warned,
                   "What ZORV lists under 'Coming up...' on the first day (today unless --from "
                   "says): the entries whose warning holds it, each with its day and how many "
                   "days ahead it is");
  options.library_option = command.add_option(
      "PATH", options.library,
      "The library directory (default: ZORV_LIBRARY, else the current directory)");
}

// upcoming --warned: the first day's "Coming up..." as ZORV lists it.
int run_warned(const UpcomingRequest& request, bool tsv, bool json, Terminal& terminal) {
  const WarnedResult result = read_warned(request.from, request.library);
  if (result.listing_error != 0) {
    return library_unreadable(terminal, request.library, result.listing_error);
  }
  std::string out;
  if (json) out += "[";
  for (size_t i = 0; i < result.entries.size(); ++i) {
    const ComingEntry& entry = result.entries[i];
    if (json) {
      // The separator goes before each entry, so the last has no comma after it: two entries give
      // "[", a line each with a comma between, then "]" on its own line; none give "[]".
      out += i == 0 ? "\n" : ",\n";
      append_coming_as_json(out, entry);
      continue;
    }
    if (tsv) {
      append_coming_as_tsv(out, entry);
    } else {
      append_coming_for_people(out, entry);
    }
    out += '\n';
  }
  if (json) out += result.entries.empty() ? "]\n" : "\n]\n";
  // Only text for people says that nothing was found; for scripts, tsv stays empty and json is an
  // empty array.
  if (!tsv && !json && result.entries.empty()) {
    std::string first;
    append_day_heading(first, request.from);
    out = "Nothing is coming up on " + first + ": no warning holds it.\n";
  }
  if (!terminal.write(out)) return 1;
  return report_unread(terminal, result.unread);
}

int run(const Options& options, Terminal& terminal) {
  UpcomingRequest request;
  ShownDate now;
  // Needed even when --from gives a date, because parse_day() is handed today to work from; a
  // clock that cannot be read ends the command here.
  if (!terminal.today(now)) return 1;
  CivilDate from{};
  if (!parse_day(options.from.empty() ? "today" : options.from,
                 CivilDate{now.year, now.month, now.day}, from)) {
    return terminal.usage_error(
        "--from takes today, tomorrow or a date written YYYY-MM-DD, of the years 1 to 9999: '" +
        options.from + "'");
  }
  request.from = shown_date(from.year, from.month, from.day);
  // A day reckoned from the clock can lie past the last year listed. Beyond this check left is at
  // least 1, so the range in the next message is never empty.
  if (request.from.year > last_listed_year) {
    return terminal.usage_error("today is beyond the year 9999; give --from");
  }
  // Days from the first one to 31 December 9999, the last day listed.
  const int32_t left = day_number(last_listed_year, 12, 31) -
                       day_number(request.from.year, request.from.month, request.from.day) + 1;
  // From 30 December 9999 left is 2, so --days 3 is refused, and so is the default of 7.
  if (options.days < 1 || options.days > left) {
    return terminal.usage_error("--days takes a whole number from 1 to " + std::to_string(left) +
                                " (up to 31 December 9999): " + std::to_string(options.days));
  }
  request.library = options.library_option->count() == 0 ? default_library() : options.library;
  if (const Outcome problem = check_library_dir(request.library); !problem.is_ok()) {
    return terminal.usage_error(problem.message);
  }
  // A folder without a datebook is the wrong place, not a quiet week.
  if (const int status = terminal.outcome(check_holds_datebook(request.library)); status != 0) {
    return status;
  }
  request.days = options.days;
  const bool tsv = options.format == "tsv";
  const bool json = options.format == "json";
  if (options.warned) return run_warned(request, tsv, json, terminal);

  // For json, whether the array has been opened; otherwise, whether a day with entries has been
  // listed. It chooses the separators below and what is written after the last day.
  bool any = false;
  std::string lines;  // one day's
  const UpcomingResult result =
      read_upcoming(request, [&](const ShownDate& date, const std::vector<const Listed*>& entries) {
        lines.clear();
        if (json) {
          // Every day, those without entries too: the first is always the
          // first day asked for.
          lines += any ? ",\n" : "[\n";
          any = true;
          append_day_as_json(lines, date, entries);
          return terminal.write(lines);
        }
        // An empty day returns true, as a good write does, so it is not taken for failed output.
        if (entries.empty()) return true;
        if (!tsv) {
          // The blank line comes before each heading but the first, so none trails the listing.
          if (any) lines += '\n';
          append_day_heading(lines, date);
          lines += '\n';
        }
        any = true;
        for_each_listed(entries, [&](const Listed& entry) {
          if (tsv) {
            append_entry_as_tsv(lines, date, entry.record);
          } else {
            append_entry_for_people(lines, date, entry.record);
          }
          lines += '\n';
        });
        return terminal.write(lines);
      });
  // Without a day the bracket was never opened, so there is none to close. This stands before the
  // check of listing_error, so that days already written still form a whole array when the listing
  // fails.
  if (json && any) terminal.write("\n]\n");
  if (result.listing_error != 0) {
    return library_unreadable(terminal, request.library, result.listing_error);
  }
  // Comes after the listing error, so a directory that could not be read is not reported as having
  // no entries.
  if (!tsv && !json && !any) {
    std::string first;
    append_day_heading(first, request.from);
    terminal.write(format("No birthdays or events in the %d day%s from %s.\n", request.days,
                          request.days == 1 ? "" : "s", first.c_str()));
  }
  return report_unread(terminal, result.unread);
}

}  // namespace

CommandRun declare(CLI::App& command) { return bind_options(command, declare_options, run); }

}  // namespace zorv::upcoming_command
