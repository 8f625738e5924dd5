// The calendar report: one line per switched-on calendar, in a fixed order.
#ifndef ZORV_CALENDARS_REPORT_H
#define ZORV_CALENDARS_REPORT_H

#include <cstdio>

#include "settings/settings.h"
#include "settings/shown_date.h"

namespace zorv {

/// Writes the blank line (when any calendar line is switched on) and the
/// calendar lines of the date to out.
void print_report(FILE* out, const Settings& settings, const ShownDate& date);

}  // namespace zorv

#endif  // ZORV_CALENDARS_REPORT_H
