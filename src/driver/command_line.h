// The command line: options that switch lines and datebook features, force
// the date or name the library directory, and the two fixed texts.
#ifndef ZORV_DRIVER_COMMAND_LINE_H
#define ZORV_DRIVER_COMMAND_LINE_H

#include <cstdint>
#include <cstdio>

#include "settings/settings.h"
#include "settings/shown_date.h"

namespace zorv {

/// What the driver does once the arguments are read.
enum class ArgumentsOutcome {
  show_date,    // go on to the report and the datebook
  usage,        // a bad argument: print_usage() and status 1
  information,  // -i: print_information() and status 0
};

/// The settings before the command line changes them: the calendar lines
/// that are on by default, every datebook feature, the current directory.
Settings default_settings();

/// The fields of the date that -F gives, as bits.
enum ForcedDate : uint8_t {
  forced_day = 1,
  forced_month = 2,
  forced_year = 4,
  forced_date = forced_day | forced_month | forced_year,
};

/// Reads the arguments left to right into settings and date. The first
/// argument that asks for the usage text or the information block stops the
/// reading: later arguments are not looked at. Never reads past the end of an
/// argument; a library directory longer than library_dir_max is a bad
/// argument. forced, when given, gains the bit of each field of date that a
/// -F set; the others keep what they held.
ArgumentsOutcome read_arguments(int count, const char* const* arguments, Settings& settings,
                                ShownDate& date, uint8_t* forced = nullptr);

/// Writes the usage text.
void print_usage(FILE* out);

/// Writes the information block; tz is the value of TZ, or null when unset.
void print_information(FILE* out, const char* tz);

}  // namespace zorv

#endif  // ZORV_DRIVER_COMMAND_LINE_H
