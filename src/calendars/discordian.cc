#include "calendars/discordian.h"

#include "calendars/names.h"
#include "date/gregorian.h"
#include "platform/format_text.h"

namespace zorv {

// Indexed 0 to 4, by discordian_season().
static const char discordian_seasons[5][14] = {"Chaos", "Discord", "Confusion", "Bureaucracy",
                                               "The Aftermath"};
static const char illuminati_seasons[5][19] = {"Verwirrung", "Zweitracht", "Unordnung",
                                               "Beamtennherrschaft", "Realpolitik"};

// Indexed 1 to 5, by discordian_weekday().
static const char discordian_weekdays[6][16] = {"",          "Sweetmorn",       "Boomtime",
                                                "Pungenday", "Prickle-Prickle", "Setting Orange"};

// Day of the year with 29 February left out of the count, 1 to 365.
static int32_t day_in_seasons(int32_t n, int32_t year) {
  return n > 60 && is_leap_year(year) ? n - 1 : n;
}

static bool is_holiday(const ShownDate& date) { return date.day_of_year == 60 && date.month == 2; }

int32_t discordian_weekday(int32_t n) {
  // The plain day of the year, holiday included: after 29 February the
  // weekdays of a leap year run one step ahead of a common year's. That is
  // how ZORV has always counted them.
  const int32_t r = n % 5;
  return r == 0 ? 5 : r;
}

int32_t discordian_day(int32_t n, int32_t year) {
  const int32_t r = day_in_seasons(n, year) % 73;
  return r == 0 ? 73 : r;
}

int32_t discordian_season(int32_t n, int32_t year) { return (day_in_seasons(n, year) - 1) / 73; }

size_t discordian_text(char* buffer, size_t size, const ShownDate& date) {
  const int32_t year = date.year + 1166;
  if (is_holiday(date)) return format_text(buffer, size, "St. Tib's Day, y.C. %i\n", year);
  const int32_t n = date.day_of_year;
  const int32_t d = discordian_day(n, date.year);
  return format_text(
      buffer, size, "%s, %s %i%s, y.C. %i\n", discordian_weekdays[discordian_weekday(n)],
      discordian_seasons[discordian_season(n, date.year)], d, ordinal_suffix(d), year);
}

size_t illuminati_text(char* buffer, size_t size, const ShownDate& date) {
  const int32_t year = date.year + 4000;
  if (is_holiday(date)) {
    return format_text(buffer, size, "Heiligefliegendekindersheissetag, A.L. %i\n", year);
  }
  const int32_t n = date.day_of_year;
  const int32_t d = discordian_day(n, date.year);
  return format_text(buffer, size, "%s %i%s, A.L. %i\n",
                     illuminati_seasons[discordian_season(n, date.year)], d, ordinal_suffix(d),
                     year);
}

}  // namespace zorv
