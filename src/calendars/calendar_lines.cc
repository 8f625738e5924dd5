/*
 * Holds the table of the report's calendar lines and turns letters and defaults into bits of
 * CalendarFlags. A row's place is both its order in the report and its bit, so moving a row
 * changes both.
 */
#include "calendars/calendar_lines.h"

#include "calendars/discordian.h"
#include "calendars/french.h"
#include "calendars/goddess.h"
#include "calendars/gregorian_line.h"
#include "calendars/julian.h"
#include "calendars/moon.h"
#include "calendars/thelemic.h"
#include "date/gregorian.h"

namespace zorv {

// A table that outgrows the flags type stops the build here, before a shift could lose a line's
// bit.
static_assert(calendar_line_count <= sizeof(CalendarFlags) * 8, "one bit per line");

const CalendarLine calendar_lines[calendar_line_count] = {
    {'D', "Discordian:", discordian_text, min_year, max_year, true},
    // The builder also leaves out the days of 1792 and 1806 outside the range.
    {'F', "French Rep.:", french_text, french_first_year, french_last_year, true},
    {'L', "Goddess Lunar:", goddess_text, min_year, max_year, true},
    {'G', "Gregorian:", gregorian_text, min_year, max_year, true},
    {'I', "Illuminati:", illuminati_text, min_year, max_year, true},
    {'J', "Julian:", julian_text, min_year, max_year, true},
    {'M', "Moon:", moon_text, min_year, max_year, true},
    {'T', "Thelemic:", thelemic_text, thelemic_first_year, max_year, false},
};

// 'j' becomes 'J', found in row 5, and gives 1 << 5, or 32.
CalendarFlags calendar_flag(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (size_t i = 0; i < calendar_line_count; ++i) {
    if (calendar_lines[i].letter == letter) return CalendarFlags{1} << i;
  }
  return 0;
}

// With the rows above, this sets bits 0 to 6 and leaves out Thelemic, bit 7: 127.
CalendarFlags default_calendar_flags() {
  CalendarFlags flags = 0;
  for (size_t i = 0; i < calendar_line_count; ++i) {
    if (calendar_lines[i].on_by_default) flags |= CalendarFlags{1} << i;
  }
  return flags;
}

}  // namespace zorv
