/*
 * Converts a day number to a Goddess date by reducing it to a day within one 204-year cycle, then
 * taking off whole years and whole months. The text builder runs that conversion on the date's JDN
 * and formats the result.
 */
#include "calendars/goddess.h"

#include "calendars/names.h"
#include "platform/format_text.h"

namespace zorv {

// Indexed 1 to 25.
static const char goddess_months[26][13] = {
    "",       "Artemis", "Bast",         "Cybele",       "Durga",    "Eris",      "Freya",
    "Gaea",   "Hathor",  "Ix Chel",      "Juno",         "Kali",     "Luna",      "Maat",
    "Nisaba", "Oya",     "Persephone",   "Quan Yin",     "Rhiannon", "Saraswati", "Tara",
    "Usha",   "Venus",   "Waka-Hiru-Me", "Xochiquetzal", "Yemaya"};

static const int32_t epoch = 237819;       // day 1 of month 1 of year 0, on the JDN scale
static const int32_t cycle_days = 150606;  // 204 years: 204 * 738 + 54 leap days
static const int32_t cycle_years = 204;
static const int32_t leap_month = 24;  // gains a day in a leap year

int32_t goddess_year_length(int32_t year) { return year % 4 == 0 || year % 51 == 0 ? 739 : 738; }

void goddess_month_lengths(int32_t year, int32_t lengths[26]) {
  lengths[0] = 0;
  for (int32_t month = 1; month <= 25; ++month) lengths[month] = month % 2 == 1 ? 30 : 29;
  if (goddess_year_length(year) == 739) lengths[leap_month] = 30;
}

void goddess_from_day(GoddessDate& date) {
  int32_t r = date.day_number - epoch;
  int32_t c = 0;  // whole cycles since the epoch
  if (r > cycle_days - 1) {
    c = r / cycle_days;
    r -= cycle_days * c;
  } else if (r < 0) {
    // Rounds towards earlier cycles. Using r + 1 keeps exact multiples in place: -150606 gives k =
    // 1 and r = 0, while -150607 gives k = 2 and r = 150605.
    const int32_t k = 1 - (r + 1) / cycle_days;
    r += cycle_days * k;
    c = -k;
  }
  // r is now [0, 150605], a day of the cycle.
  int32_t y = 0;
  // Ends before y reaches 204, because r is less than the days of a whole cycle.
  while (r >= goddess_year_length(y)) {
    r -= goddess_year_length(y);
    ++y;
  }
  int32_t lengths[26];
  goddess_month_lengths(y, lengths);
  int32_t month = 1;
  // Month 25 takes whatever is left, so the index stays inside the table.
  while (month < 25 && r >= lengths[month]) {
    r -= lengths[month];
    ++month;
  }
  // Whole cycles do not change which years are leap, so the lengths found for y hold for the final
  // year.
  date.year = y + cycle_years * c;
  date.month = month;
  date.day = r + 1;
  date.valid = 1;
}

size_t goddess_text(char* buffer, size_t size, const ShownDate& date) {
  GoddessDate goddess;
  goddess.day_number = date.jdn;
  goddess_from_day(goddess);
  return format_text(buffer, size, "%s %d%s, %ld\n", goddess_months[goddess.month], goddess.day,
                     ordinal_suffix(goddess.day), static_cast<long>(goddess.year));
}

}  // namespace zorv
