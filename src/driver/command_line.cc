#include "driver/command_line.h"

#include <cstring>

// build_epoch.h: the build's date, which this file is compiled again for.
#include "build_epoch.h"
#include "calendars/calendar_lines.h"
#include "platform/ascii.h"

namespace zorv {

namespace {

// Switches one calendar line; a letter no line has changes nothing.
void switch_calendar(Settings& settings, char letter, bool on) {
  const CalendarFlags flag = calendar_flag(letter);
  settings.calendar_flags = on ? settings.calendar_flags | flag : settings.calendar_flags & ~flag;
}

// Switches one datebook feature, or all three for any other letter.
void switch_datebook(Settings& settings, char letter, bool on) {
  uint8_t bits = 0;
  switch (to_ascii_upper(letter)) {
    case 'B': bits = extra_birthdays; break;
    case 'E': bits = extra_events; break;
    case 'R': bits = extra_reminders; break;
    default: bits = extra_birthdays | extra_events | extra_reminders; break;
  }
  settings.extra_flags =
      static_cast<uint8_t>(on ? (settings.extra_flags | bits) : (settings.extra_flags & ~bits));
}

// -Fddmmyyyy: fields the text does not reach keep their values. Returns the
// fields it set.
uint8_t force_date(ShownDate& date, const char* rest) {
  const size_t length = strlen(rest);
  date.day = field_to_int(rest, length < 2 ? length : 2);
  uint8_t forced = forced_day;
  if (length > 3) {
    date.month = field_to_int(rest + 2, 2);
    forced |= forced_month;
  }
  if (length > 6) {
    date.year = field_to_int(rest + 4, 7);
    forced |= forced_year;
  }
  return forced;
}

// -libdir=directory, the separator not examined; the bare keyword names the
// current directory. Returns false when the directory is too long.
bool set_library_dir(Settings& settings, const char* argument) {
  const char* dir = strlen(argument) > 8 ? argument + 8 : "";
  const size_t length = strlen(dir);
  if (length > library_dir_max) return false;
  memcpy(settings.library_dir, dir, length + 1);
  return true;
}

ArgumentsOutcome read_argument(const char* argument, Settings& settings, ShownDate& date,
                               uint8_t& forced) {
  const char sign = argument[0];
  if (sign != '-' && sign != '/' && sign != '+') return ArgumentsOutcome::usage;
  const bool on = sign == '+';
  switch (to_ascii_upper(argument[1])) {
    case 'C': switch_calendar(settings, argument[2], on); return ArgumentsOutcome::show_date;
    case 'F': forced |= force_date(date, argument + 2); return ArgumentsOutcome::show_date;
    case 'I': return ArgumentsOutcome::information;
    case 'L':
      if (strlen(argument) >= 7 && equal_ignoring_case(argument + 1, "libdir", 6)) {
        return set_library_dir(settings, argument) ? ArgumentsOutcome::show_date
                                                   : ArgumentsOutcome::usage;
      }
      switch_datebook(settings, argument[2], on);
      return ArgumentsOutcome::show_date;
    default: return ArgumentsOutcome::usage;
  }
}

}  // namespace

Settings default_settings() {
  Settings settings;
  settings.calendar_flags = default_calendar_flags();
  return settings;
}

ArgumentsOutcome read_arguments(int count, const char* const* arguments, Settings& settings,
                                ShownDate& date, uint8_t* forced) {
  uint8_t fields = 0;
  ArgumentsOutcome outcome = ArgumentsOutcome::show_date;
  for (int i = 0; i < count && outcome == ArgumentsOutcome::show_date; ++i) {
    outcome = read_argument(arguments[i], settings, date, fields);
  }
  if (forced != nullptr) *forced |= fields;
  return outcome;
}

void print_usage(FILE* out) {
  fputs(
      "\nUsage:\n"
      "ZORV [{-|+}c[x]] [-Fdd[mm[yyyy]]] [-i] [{-|+}l] [-libdir=drive:\\dir\\]\n"
      "\n"
      "    c:        toggle display of calendars\n"
      "    f:        force date\n"
      "    i:        information\n"
      "    l:        toggle library support\n"
      "    libdir:   library directory\n"
      "\n",
      out);
}

void print_information(FILE* out, const char* tz) {
  // With SOURCE_DATE_EPOCH set, taken from it.
  fprintf(out, "\nCompiled on %s at %s.\n", ZORV_BUILD_DATE, ZORV_BUILD_TIME);
  // "Enviroment" is spelled as ZORV has always printed it: kept on purpose.
  if (tz != nullptr) {
    fprintf(out, "Enviroment variable 'TZ' set to '%s'.\n", tz);
  } else {
    fputs("Enviroment variable 'TZ' is not set: local time follows the system's time zone.\n", out);
  }
  fputs(
      "\n"
      "ZORV is maintained by its developers as free software.\n"
      "Questions, bug reports and suggestions are welcome:\n"
      "the README.md that comes with ZORV says where to send them.\n",
      out);
  fputs("\nThe calendar conversions follow published algorithms, named in ZORV.DOC.\n", out);
  fputs("For further information, see the documentation file 'ZORV.DOC'.\n", out);
}

}  // namespace zorv
