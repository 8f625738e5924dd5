#include "calendars/report.h"

#include "calendars/discordian.h"
#include "calendars/french.h"
#include "calendars/goddess.h"
#include "calendars/gregorian_line.h"
#include "calendars/julian.h"
#include "calendars/moon.h"
#include "calendars/thelemic.h"
#include "date/gregorian.h"

namespace {

using TextBuilder = size_t (*)(char* buffer, size_t size, const ShownDate& date);

struct ReportLine {
  bool extra;  // the flag is in extra_flags, not calendar_flags
  uint8_t flag;
  const char* label;
  TextBuilder text;
  int32_t first_year = min_year;  // no line before this year
};

// In the order they are shown, alphabetical by label.
const ReportLine report_lines[8] = {
    {false, calendar_discordian, "Discordian:", discordian_text},
    {false, calendar_french, "French Rep.:", french_text},  // no text outside its range
    {false, calendar_goddess, "Goddess Lunar:", goddess_text},
    {false, calendar_gregorian, "Gregorian:", gregorian_text},
    {true, extra_illuminati, "Illuminati:", illuminati_text},
    {false, calendar_julian, "Julian:", julian_text},
    {false, calendar_moon, "Moon:", moon_text},
    {true, extra_thelemic, "Thelemic:", thelemic_text, thelemic_first_year},
};

bool is_on(const Settings& settings, const ReportLine& line) {
  return ((line.extra ? settings.extra_flags : settings.calendar_flags) & line.flag) != 0;
}

}  // namespace

void print_report(FILE* out, const Settings& settings, const ShownDate& date) {
  // The blank line follows the switches alone: it is printed even when the
  // lines that are on then show nothing (French Republican out of range,
  // Thelemic before 1904).
  bool any_on = false;
  for (const ReportLine& line : report_lines) any_on = any_on || is_on(settings, line);
  if (any_on) fputs("\n", out);

  for (const ReportLine& line : report_lines) {
    if (!is_on(settings, line)) continue;
    if (date.year < line.first_year) continue;
    char text[128];
    if (line.text(text, sizeof text, date) == 0) continue;
    fprintf(out, "%-15s%s", line.label, text);
  }
}
