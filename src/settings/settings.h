// What a run shows: which calendar lines, which datebook features, and where
// the datebooks are. The command line fills it in; every later stage only
// reads it.
#ifndef ZORV_SETTINGS_SETTINGS_H
#define ZORV_SETTINGS_SETTINGS_H

#include <cstddef>
#include <cstdint>

namespace zorv {

/// One bit per calendar line: bit i switches line i of the calendar table
/// (calendars/calendar_lines.h), which also holds each line's default.
using CalendarFlags = uint32_t;

/// The datebook features that -l switches.
enum ExtraFlags : uint8_t {
  extra_events = 0x01,     // E: "On this day"
  extra_birthdays = 0x02,  // B
  extra_reminders = 0x04,  // R: reminders (R lines)
};

/// The longest library directory the command line takes.
constexpr size_t library_dir_max = 255;

struct Settings {
  CalendarFlags calendar_flags = 0;  // no line; the driver starts from the table's defaults
  uint8_t extra_flags = extra_events | extra_birthdays | extra_reminders;
  char library_dir[library_dir_max + 1] = ".\\";  // the current directory, as DOS wrote it
};

}  // namespace zorv

#endif  // ZORV_SETTINGS_SETTINGS_H
