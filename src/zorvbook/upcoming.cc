/*
 * Lists birthdays and events day by day: list_upcoming() scans the library once for each day, into
 * one table whose count is reset before each scan, and prints what the scan left there. Both
 * output forms come from that table, birthdays ahead of events. next_day() steps the date, and
 * parse_iso_date() turns text into a valid date to start from.
 */
#include "zorvbook/upcoming.h"

#include <cstring>
#include <memory>

#include "date/gregorian.h"
#include "datebook/library.h"
#include "datebook/reader.h"
#include "zorvbook/names.h"

namespace zorv {

namespace {

ShownDate next_day(const ShownDate& date) {
  int32_t year = date.year, month = date.month, day = date.day + 1;
  // Carries into the month and the year: 31 December 2024 gives day 32, past 31, so day 1 of month
  // 13, which becomes 1 January 2025. The year is passed along because February's length depends
  // on it.
  if (day > month_length(year, month)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return shown_date(year, month, day);
}

// Years from the record's to the shown one, with no year 0 between them.
int32_t years_since(int32_t record_year, int32_t shown_year) {
  // A record's year -44 shown in 2026: 2026 + 44 is 2070, less 1 for the missing year 0 gives
  // 2069.
  return shown_year - record_year - (record_year < 0 && shown_year > 0 ? 1 : 0);
}

std::string text_without_feed(const DatebookEntry& entry) {
  size_t length = strlen(entry.text);
  if (length > 0 && entry.text[length - 1] == '\n') --length;
  return std::string(entry.text, length);
}

void print_for_people(FILE* out, const ShownDate& date, const DatebookEntry& entry) {
  const bool birthday = entry.kind == EntryKind::birthday;
  fprintf(out, "  %-9s %s", birthday ? "birthday" : "event", text_without_feed(entry).c_str());
  if (entry.year != 0 && !entry.hide_year) {
    const int32_t years = years_since(entry.year, date.year);
    if (years > 0) {
      // The birthday format takes only the number; fprintf ignores the arguments left over, so one
      // call serves both.
      fprintf(out, birthday ? " (turns %d)" : " (%d year%s ago)", years, years == 1 ? "" : "s");
    } else if (years == 0) {
      fputs(birthday ? " (born this year)" : " (this year)", out);
    } else {
      fprintf(out, " (in %d year%s)", -years, years == -1 ? "" : "s");
    }
  }
  fputc('\n', out);
}

void print_tsv(FILE* out, const ShownDate& date, const DatebookEntry& entry) {
  fprintf(out, "%04d-%02d-%02d\t%s\t", date.year, date.month, date.day,
          entry.kind == EntryKind::birthday ? "birthday" : "event");
  // A missing or hidden year leaves its column empty but keeps both tabs, so the text stays in the
  // fourth column.
  if (entry.year != 0 && !entry.hide_year) fprintf(out, "%d", entry.year);
  fprintf(out, "\t%s\n", text_without_feed(entry).c_str());
}

}  // namespace

bool parse_iso_date(const std::string& text, ShownDate& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // The characters were checked to be digits above, so stoi() has a number to read and meets no
  // sign or space.
  const int32_t year = std::stoi(text.substr(0, 4));
  const int32_t month = std::stoi(text.substr(5, 2));
  const int32_t day = std::stoi(text.substr(8, 2));
  if (year < 1 || !is_valid_date(year, month, day)) return false;
  date = shown_date(year, month, day);
  return true;
}

int list_upcoming(const UpcomingRequest& request, FILE* out, FILE* err) {
  Settings settings;
  // The size plus one takes the closing NUL along. The length is not checked here: callers must
  // keep to the limit UpcomingRequest states.
  memcpy(settings.library_dir, request.library.c_str(), request.library.size() + 1);
  FILE* const messages = fopen("/dev/null", "w");  // message lines are not listed
  auto table = std::make_unique<EntryTable>();
  ShownDate date = request.from;
  bool any = false;
  for (int i = 0; i < request.days; ++i, date = next_day(date)) {
    table->count = 0;
    const int error = scan_library(messages, settings, date, *table);
    if (error != 0) {
      char tried[library_dir_room];
      library_access_dir(settings.library_dir, tried);
      fprintf(err, "zorvbook: cannot read the library directory '%s': %s\n",
              tried[0] != '\0' ? tried : ".", strerror(error));
      fclose(messages);
      return 1;
    }
    // any still tells of the earlier days only, so the blank line goes between days and not above
    // the first one.
    if (!request.tsv && table->count > 0) {
      fprintf(out, "%s%s, %d %s %d\n", any ? "\n" : "", english_weekday(date.weekday), date.day,
              english_month(date.month), date.year);
    }
    any = any || table->count > 0;
    // As ZORV lists them: the birthdays, then the events, each in the order read.
    for (EntryKind kind : {EntryKind::birthday, EntryKind::event}) {
      for (size_t k = 0; k < table->count; ++k) {
        const DatebookEntry& entry = table->entries[k];
        if (entry.kind != kind) continue;
        if (request.tsv) {
          print_tsv(out, date, entry);
        } else {
          print_for_people(out, date, entry);
        }
      }
    }
  }
  if (!request.tsv && !any) {
    fprintf(out, "No birthdays or events in the %d day%s from %s, %d %s %d.\n", request.days,
            request.days == 1 ? "" : "s", english_weekday(request.from.weekday), request.from.day,
            english_month(request.from.month), request.from.year);
  }
  fclose(messages);
  return 0;
}

}  // namespace zorv
