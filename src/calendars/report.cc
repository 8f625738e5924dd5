#include "calendars/report.h"

#include "calendars/calendar_lines.h"
#include "calendars/names.h"
#include "platform/format_text.h"

namespace zorv {

void print_report(FILE* out, const Settings& settings, const ShownDate& date) {
  // The blank line follows the switches alone: it is printed even when the
  // lines that are on then show nothing (French Republican out of range,
  // Thelemic before 1904).
  const CalendarFlags all_lines = (CalendarFlags{1} << calendar_line_count) - 1;
  if ((settings.calendar_flags & all_lines) != 0) fputs("\n", out);

  for (size_t i = 0; i < calendar_line_count; ++i) {
    const CalendarLine& line = calendar_lines[i];
    if ((settings.calendar_flags & (CalendarFlags{1} << i)) == 0) continue;
    if (date.year < line.first_year || date.year > line.last_year) continue;
    char text[128];
    if (line.text(text, sizeof text, date) == 0) continue;
    char labelled[16 + sizeof text];
    if (format_text(labelled, sizeof labelled, "%-15s%s", line.label, text) != 0) {
      fputs(labelled, out);
    }
  }
}

}  // namespace zorv
