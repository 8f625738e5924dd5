#include "driver/run.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "calendars/report.h"
#include "date/gregorian.h"
#include "datebook/library.h"
#include "datebook/lists.h"
#include "driver/command_line.h"
#include "records/settings.h"
#include "records/shown_date.h"
#include "version.h"

namespace zorv {

namespace {

// The status to exit with. Output that could not be written is a failure,
// whatever the run would have returned.
int finish(FILE* out, FILE* err, int status) {
  errno = 0;
  if (fflush(out) != 0 || ferror(out)) {
    const int error = errno;
    fprintf(err, "ZORV: cannot write standard output: %s\n",
            error != 0 ? strerror(error) : "write error");
    return 1;
  }
  return status;
}

// Writes the formatted message and a line feed to err, after whatever out
// still holds, and returns the status of a failed run.
__attribute__((format(printf, 3, 4))) int fatal_error(FILE* out, FILE* err, const char* format,
                                                      ...) {
  fflush(out);  // what was printed before comes first in a shared file
  va_list arguments;
  va_start(arguments, format);
  vfprintf(err, format, arguments);
  va_end(arguments);
  fputc('\n', err);
  return finish(out, err, 1);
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

// Reads the datebooks and prints the day's lists. A library directory that
// cannot be read is said once on err, so that a mistyped -libdir does not
// pass for a quiet day; the run goes on.
void show_datebook(FILE* out, FILE* err, const Settings& settings, const ShownDate& date) {
  const bool birthdays = (settings.extra_flags & extra_birthdays) != 0;
  const bool events = (settings.extra_flags & extra_events) != 0;
  if (!birthdays && !events) return;
  EntryTable table;
  const int error = scan_library(out, settings, date, table);
  if (error != 0) {
    char tried[library_dir_room];
    library_access_dir(settings.library_dir, tried);
    fflush(out);
    fprintf(err, "ZORV: cannot read the library directory '%s': %s\n",
            tried[0] != '\0' ? tried : ".", strerror(error));
  }
  if (birthdays) print_entries(out, table, EntryKind::birthday);
  if (events) print_entries(out, table, EntryKind::event);
}

}  // namespace

int run(int argc, const char* const* argv, FILE* out, FILE* err) {
  fprintf(out, "\nZorvane/2 version %s\n", zorv_version);
  fputs("Written by the ZORV developers; see README.md.\n", out);

  Settings settings = default_settings();
  ShownDate date;
  read_clock(date);

  switch (read_arguments(argc - 1, argv + 1, settings, date)) {
    case ArgumentsOutcome::usage: print_usage(out); return finish(out, err, 1);
    case ArgumentsOutcome::information:
      print_information(out, getenv("TZ"));
      return finish(out, err, 0);
    case ArgumentsOutcome::show_date: break;
  }

  if (!is_valid_date(date.year, date.month, date.day)) {
    return fatal_error(out, err, "\ninvalid date:\n day=%d\n month=%d\n year=%d", date.day,
                       date.month, date.year);
  }
  complete_shown_date(date);

  print_report(out, settings, date);
  show_datebook(out, err, settings, date);
  fputs("\nThat's all for TODAY.\n", out);
  return finish(out, err, 0);
}

}  // namespace zorv
