// The two records every stage of a run reads: what to show, and which day.
#ifndef ZORV_DRIVER_SETTINGS_H
#define ZORV_DRIVER_SETTINGS_H

#include <cstddef>
#include <cstdint>

/// Bits of Settings::calendar_flags, one per calendar line.
enum CalendarFlags : uint8_t {
  calendar_moon = 0x01,        // M
  calendar_discordian = 0x04,  // D
  calendar_french = 0x08,      // F
  calendar_goddess = 0x10,     // L
  calendar_gregorian = 0x20,   // G
  calendar_julian = 0x80,      // J
};

/// Bits of Settings::extra_flags: two more calendar lines and the datebook.
enum ExtraFlags : uint8_t {
  extra_illuminati = 0x01,  // I, with c
  extra_thelemic = 0x02,    // T, with c
  extra_events = 0x04,      // E, with l: "On this day"
  extra_birthdays = 0x08,   // B, with l
  extra_reminders = 0x10,   // R, with l: kept for the command line, read by no stage
};

/// The longest library directory the command line takes.
constexpr size_t library_dir_max = 255;

struct Settings {
  uint8_t calendar_flags = 0xFF;  // every calendar line on
  uint8_t extra_flags = extra_illuminati | extra_events | extra_birthdays | extra_reminders;
  char library_dir[library_dir_max + 1] = ".\\";  // the current directory
};

/// The day a run shows. year, month and day come from the clock or the
/// command line; the other three are derived once the date is valid.
struct ShownDate {
  int32_t year = 0;         // no year 0; -1 is 1 B.C.
  int32_t month = 0;        // 1 to 12
  int32_t day = 0;          // 1 to 31
  int32_t day_of_year = 0;  // 1 to 366
  int32_t weekday = 0;      // 0 = Sunday to 6 = Saturday
  int32_t jdn = 0;          // Julian Day Number
};

/// Fills in day_of_year, weekday and jdn, in that order, from a valid date.
void complete_shown_date(ShownDate& date);

#endif  // ZORV_DRIVER_SETTINGS_H
