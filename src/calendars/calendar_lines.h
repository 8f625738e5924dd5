// The calendar lines of the report, one row each: what the command line
// switches with -cX and +cX, and what the report prints, in its order.
// A new calendar is one row here and its unit.
#ifndef ZORV_CALENDARS_CALENDAR_LINES_H
#define ZORV_CALENDARS_CALENDAR_LINES_H

#include <cstddef>
#include <cstdint>

#include "settings/settings.h"
#include "settings/shown_date.h"

namespace zorv {

/// Writes a line's text, ending in a line feed, into buffer. Returns the
/// length, or 0 when the line has no text on the date or it does not fit.
using TextBuilder = size_t (*)(char* buffer, size_t size, const ShownDate& date);

struct CalendarLine {
  char letter;        // upper case; -cX and +cX switch the line, in either case
  const char* label;  // printed in 15 columns before the text
  TextBuilder text;
  int32_t first_year;  // the years the line is shown for
  int32_t last_year;
  bool on_by_default;
};

constexpr size_t calendar_line_count = 8;

/// Every line, in the order the report shows them: alphabetical by label.
/// Line i is switched by bit i of Settings::calendar_flags.
extern const CalendarLine calendar_lines[calendar_line_count];

/// The bit of the line that letter (either case) switches, or 0 when no
/// line has that letter.
CalendarFlags calendar_flag(char letter);

/// The bits of the lines that are on when the command line says nothing.
CalendarFlags default_calendar_flags();

}  // namespace zorv

#endif  // ZORV_CALENDARS_CALENDAR_LINES_H
