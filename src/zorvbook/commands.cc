#include "zorvbook/commands.h"

#include <CLI/CLI.hpp>
#include <ctime>
#include <string>
#include <vector>

#include "date/gregorian.h"
#include "datebook/library.h"
#include "records/settings.h"
#include "version.h"
#include "zorvbook/check.h"
#include "zorvbook/diagnostics.h"
#include "zorvbook/export.h"
#include "zorvbook/import.h"
#include "zorvbook/upcoming.h"

namespace zorv {

namespace {

constexpr int usage_status = 2;

// A usage error: its reason in one line.
int usage_error(FILE* err, const std::string& reason) {
  fprintf(err, "zorvbook: %s (see zorvbook --help)\n", reason.c_str());
  return usage_status;
}

ShownDate today() {
  tzset();
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return shown_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int run_check(const std::vector<std::string>& paths, FILE* out, FILE* err) {
  Diagnostics diagnostics(out);
  check_paths(paths.empty() ? std::vector<std::string>{"."} : paths, diagnostics);
  fflush(out);
  if (diagnostics.errors() + diagnostics.warnings() > 0) {
    fprintf(err, "zorvbook: %s\n", diagnostics.summary().c_str());
  }
  return diagnostics.errors() > 0 ? 1 : 0;
}

int run_upcoming(const std::string& from, int days, const std::string& form,
                 const std::string& path, FILE* out, FILE* err) {
  UpcomingRequest request;
  if (from.empty()) {
    request.from = today();
  } else if (!parse_iso_date(from, request.from)) {
    return usage_error(
        err, "--from takes a date written YYYY-MM-DD, of the years 1 to 9999: '" + from + "'");
  }
  if (request.from.year > upcoming_last_year) {
    return usage_error(err, "today is beyond the year 9999; give --from");
  }
  // Days from the first one to 31 December 9999, the last day listed.
  int32_t left = 0;
  {
    ShownDate day = request.from;
    const int32_t first = day_number(day.year, day.month, day.day);
    left = day_number(upcoming_last_year, 12, 31) - first + 1;
  }
  if (days < 1 || days > left) {
    return usage_error(err, "--days takes a whole number from 1 to " + std::to_string(left) +
                                " (up to 31 December 9999): " + std::to_string(days));
  }
  if (path.size() > library_dir_max) {
    return usage_error(err, "the library directory is longer than 255 characters");
  }
  request.days = days;
  request.tsv = form == "tsv";
  request.library = path;
  return list_upcoming(request, out, err);
}

int run_import(const std::vector<std::string>& inputs, const std::string& into, bool one_off,
               FILE* out, FILE* err) {
  std::vector<NewRecord> records;
  std::vector<Skipped> skipped;
  bool failed = false;
  for (const std::string& input : inputs) {
    std::string bytes, error;
    Imported imported;
    if (read_input(input, bytes, error)) {
      imported = import_bytes(bytes, input == "-" ? "(standard input)" : input, one_off);
      error = imported.error;
    }
    if (!error.empty()) {
      fprintf(err, "zorvbook: %s\n", error.c_str());
      failed = true;
      continue;
    }
    records.insert(records.end(), imported.records.begin(), imported.records.end());
    skipped.insert(skipped.end(), imported.skipped.begin(), imported.skipped.end());
  }
  if (failed) {
    fprintf(err, "zorvbook: nothing imported\n");
    return 1;
  }
  records = sorted_unique(std::move(records));
  for (const Skipped& item : skipped) {
    fprintf(err, "%s:%zu: skipped: %s\n", item.input.c_str(), item.line, item.reason.c_str());
  }
  MergeCount count;
  if (into.empty()) {
    for (const NewRecord& record : records) fprintf(out, "%s\n", record.line().c_str());
    count.added = records.size();
  } else if (const std::string error = merge_into(into, records, count); !error.empty()) {
    fprintf(err, "zorvbook: %s\n", error.c_str());
    return 1;
  }
  fprintf(err, "zorvbook: %zu added, %zu already there, %zu skipped\n", count.added,
          count.already_there, skipped.size());
  return 0;
}

int run_export(const std::vector<std::string>& paths, const std::string& leap_day, FILE* out,
               FILE* err) {
  time_t stamp = time(nullptr);
  if (const char* epoch = getenv("SOURCE_DATE_EPOCH")) stamp = static_cast<time_t>(atoll(epoch));
  Diagnostics diagnostics(err);
  const LeapDay choice = leap_day == "feb28"  ? LeapDay::feb28
                         : leap_day == "mar1" ? LeapDay::mar1
                                              : LeapDay::skip;
  const std::string calendar = export_calendar(
      paths.empty() ? std::vector<std::string>{"."} : paths, choice, stamp, diagnostics);
  fputs(calendar.c_str(), out);
  return diagnostics.errors() > 0 ? 1 : 0;
}

}  // namespace

int zorvbook_main(int argc, const char* const* argv, FILE* out, FILE* err) {
  CLI::App app("Checks ZORV's datebooks and lists what they hold for the days ahead.", "zorvbook");
  app.set_version_flag("--version", std::string("zorvbook ") + zorv_version);
  app.require_subcommand(1);
  app.fallthrough(false);

  std::vector<std::string> check_paths_argument;
  CLI::App* check = app.add_subcommand(
      "check", "Report every problem of the datebooks, as FILE:LINE:COLUMN: error|warning: ...");
  check->add_option("PATH", check_paths_argument,
                    "A library directory or a datebook file (default: the current directory)");

  std::string from, form = "text", library = ".";
  int days = 7;
  CLI::App* upcoming = app.add_subcommand(
      "upcoming", "List the birthdays and events ZORV would show on the next days");
  upcoming->add_option("--days", days,
                       "How many days, from --from on (default 7; 1 is that day alone)");
  upcoming->add_option("--from", from,
                       "The first day, YYYY-MM-DD (default: today, in the zone TZ names)");
  upcoming->add_option("--format", form, "text (for people, the default) or tsv (for scripts)")
      ->check(CLI::IsMember({"text", "tsv"}));
  upcoming->add_option("PATH", library, "The library directory (default: the current directory)");

  std::vector<std::string> inputs;
  std::string into;
  bool one_off = false;
  CLI::App* import = app.add_subcommand(
      "import", "Add the birthdays and yearly dates of vCard and iCalendar files to a datebook");
  import
      ->add_option("INPUT", inputs, "A vCard (.vcf) or iCalendar (.ics) file; - is standard input")
      ->required();
  import->add_option("--into", into,
                     "The datebook file to add them to (default: write them to standard output)");
  import->add_flag("--one-off", one_off, "Also import events that happen once, as dated events");

  std::vector<std::string> export_paths;
  std::string leap_day = "skip";
  CLI::App* export_command = app.add_subcommand(
      "export", "Write the birthdays and events of datebooks as one iCalendar file");
  export_command->add_option(
      "PATH", export_paths,
      "A library directory or a datebook file (default: the current directory)");
  export_command
      ->add_option(
          "--leap-day", leap_day,
          "29 February in common years: skip (the default, as ZORV shows it), feb28 or mar1")
      ->check(CLI::IsMember({"skip", "feb28", "mar1"}));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    fputs(app.help().c_str(), out);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    fputs(app.help("", CLI::AppFormatMode::All).c_str(), out);
    return 0;
  } catch (const CLI::CallForVersion&) {
    fprintf(out, "zorvbook %s\n", zorv_version);
    return 0;
  } catch (const CLI::ParseError& e) {
    return usage_error(err, e.what());
  }

  if (check->parsed()) return run_check(check_paths_argument, out, err);
  if (upcoming->parsed()) return run_upcoming(from, days, form, library, out, err);
  if (import->parsed()) return run_import(inputs, into, one_off, out, err);
  if (export_command->parsed()) return run_export(export_paths, leap_day, out, err);
  return usage_error(err, "give a subcommand: check, upcoming, import or export");
}

}  // namespace zorv
