#include "driver/run.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "calendars/report.h"
#include "date/gregorian.h"
#include "datebook/library.h"
#include "datebook/lists.h"
#include "driver/command_line.h"
#include "driver/settings.h"

namespace {

Settings settings;
ShownDate shown_date;
EntryTable entry_table;

// The one way out of the process. Output that could not be written is a
// failure, whatever the run would have returned.
[[noreturn]] void end_run(int status) {
  if (fflush(stdout) != 0 || ferror(stdout)) {
    const int error = errno;
    fprintf(stderr, "ZORV: cannot write standard output: %s\n",
            error != 0 ? strerror(error) : "write error");
    exit(1);
  }
  exit(status);
}

// Today's local date, in the time zone that TZ names.
void read_clock(ShownDate& date) {
  tzset();
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return;  // the date stays invalid
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
}

}  // namespace

void fatal_error(const char* format, ...) {
  fflush(stdout);  // what was printed before comes first in a shared file
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
  fputc('\n', stderr);
  end_run(1);
}

void run(int argc, const char* const* argv) {
  fputs("\nZorvane/2 version 1.00\n", stdout);
  fputs("Written by the ZORV developers; see README.md.\n", stdout);

  settings = Settings();
  read_clock(shown_date);

  switch (read_arguments(argc - 1, argv + 1, settings, shown_date)) {
    case ArgumentsOutcome::usage:
      print_usage(stdout);
      end_run(1);
    case ArgumentsOutcome::information:
      print_information(stdout, getenv("TZ"));
      end_run(0);
    case ArgumentsOutcome::run:
      break;
  }

  if (!is_valid_date(shown_date.year, shown_date.month, shown_date.day)) {
    fatal_error("\ninvalid date:\n day=%d\n month=%d\n year=%d", shown_date.day, shown_date.month,
                shown_date.year);
  }
  complete_shown_date(shown_date);

  print_report(stdout, settings, shown_date);
  const bool birthdays = (settings.extra_flags & extra_birthdays) != 0;
  const bool events = (settings.extra_flags & extra_events) != 0;
  if (birthdays || events) scan_library(stdout, settings, shown_date, entry_table);
  if (birthdays) print_entries(stdout, entry_table, EntryKind::birthday);
  if (events) print_entries(stdout, entry_table, EntryKind::event);

  fputs("\nThat's all for TODAY.\n", stdout);
  end_run(0);
}
