// zorvbook month: a month (or a year) drawn as cal draws it, each day that
// holds a birthday or an event marked, from one reading of the library.
#ifndef ZORV_AGENDA_MONTH_H
#define ZORV_AGENDA_MONTH_H

#include <cstdint>
#include <string>

#include "agenda/upcoming.h"
#include "settings/shown_date.h"

namespace zorv {

/// The mark beside the number of a day with a birthday, and of one with an
/// event but no birthday.
constexpr char birthday_mark = '*';
constexpr char event_mark = '+';
/// The mark of a day with only reminders.
constexpr char reminder_mark = '~';

struct MonthRequest {
  int32_t year = 0;
  int32_t month = 0;          // 1 to 12; 0 draws the whole year
  bool monday_first = false;  // ZORV's week starts on Sunday
  bool escapes = false;       // on a terminal: today in reverse video
  bool colour = false;        // and the marks in colour
  ShownDate today;            // shown as today when it falls in the drawing
  std::string library;        // the library directory
};

/// The drawing, at most 80 columns wide (on a terminal, as utf8proc counts
/// them): for a month, its grid, a line
/// that says what the marks mean, and the month's entries by day in the
/// words of upcoming; for a year, the twelve grids three across, and the
/// marks' line. listing_error and unread are as read_upcoming() gives them.
std::string draw_month(const MonthRequest& request, UpcomingResult& result);

}  // namespace zorv

#endif  // ZORV_AGENDA_MONTH_H
