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
#include "settings/settings.h"
#include "settings/shown_date.h"
#include "version.h"

namespace zorv {

namespace {

// The status to exit with. Output that could not be written is a failure,
// whatever the run would have returned.
int finish(FILE* out, FILE* err, int status) {
  errno = 0;
  // ferror_unlocked() is inline: one page of the C library fewer to load.
  if (fflush(out) != 0 || ferror_unlocked(out)) {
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

// Today's local date, in the time zone that TZ names, in the fields that
// -F did not give. A whole date given spares the clock and the time-zone
// file, the costliest steps of a start.
void read_clock(ShownDate& date, uint8_t forced) {
  if (forced == forced_date) return;
  int32_t year, month, day;
  if (!local_date(time(nullptr), year, month, day)) return;  // the date stays invalid
  if ((forced & forced_year) == 0) date.year = year;
  if ((forced & forced_month) == 0) date.month = month;
  if ((forced & forced_day) == 0) date.day = day;
}

// The library ZORV_LIBRARY names, when it is set and not empty: the
// default that -libdir= overrides. One too long to open is said, and the
// current directory read.
void library_from_environment(Settings& settings, FILE* err) {
  const char* named = getenv("ZORV_LIBRARY");
  if (named == nullptr || *named == '\0') return;
  const size_t length = strlen(named);
  if (length > library_dir_max) {
    fprintf(err,
            "ZORV: ZORV_LIBRARY names a directory of %zu characters, more than the %zu ZORV "
            "opens: the current directory is read\n",
            length, library_dir_max);
    return;
  }
  memcpy(settings.library_dir, named, length + 1);
}

// Reads the datebooks and prints the day's lists. A library directory that
// cannot be read is said once on err, so that a mistyped -libdir does not
// pass for a quiet day; the run goes on. With reminders alone on, the
// datebooks are read for them and nothing else is said, so that a run
// without reminders shows what it always has.
void show_datebook(FILE* out, FILE* err, const Settings& settings, const ShownDate& date) {
  const bool birthdays = (settings.extra_flags & extra_birthdays) != 0;
  const bool events = (settings.extra_flags & extra_events) != 0;
  const bool reminders = (settings.extra_flags & extra_reminders) != 0;
  if (!birthdays && !events && !reminders) return;
  EntryTable table;
  const int error = scan_library(out, settings, date, table);
  if (error != 0 && (birthdays || events)) {
    char tried[library_dir_room];
    library_access_dir(settings.library_dir, tried);
    fflush(out);
    fprintf(err, "ZORV: cannot read the library directory '%s': %s\n",
            tried[0] != '\0' ? tried : ".", strerror(error));
  }
  if (birthdays) print_entries(out, table, EntryKind::birthday);
  if (events) print_entries(out, table, EntryKind::event);
  if (reminders) print_entries(out, table, EntryKind::reminder);
  print_coming(out, table.coming);
}

}  // namespace

int run(int argc, const char* const* argv, FILE* out, FILE* err) {
  fputs("\nZorvane/2 version ", out);
  fputs(zorv_version, out);
  fputs("\n", out);
  fputs("Written by the ZORV developers; see README.md.\n", out);

  Settings settings = default_settings();
  library_from_environment(settings, err);
  ShownDate date;
  uint8_t forced = 0;
  switch (read_arguments(argc - 1, argv + 1, settings, date, &forced)) {
    case ArgumentsOutcome::usage: print_usage(out); return finish(out, err, 1);
    case ArgumentsOutcome::information:
      print_information(out, getenv("TZ"));
      return finish(out, err, 0);
    case ArgumentsOutcome::show_date: break;
  }
  read_clock(date, forced);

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
