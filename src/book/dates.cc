/*
 * Turns date texts into numbers, with all_digits passing each part before number converts it.
 * read_iso_date judges the form alone; parse_day builds on it and adds the range of years and
 * whether the day exists. parse_record_date splits its text itself, because it takes shorter years
 * and has to say why it refuses. Year 0 in a WrittenDate means no year, so both of these refuse a
 * written 0000.
 */
#include "book/dates.h"

#include <algorithm>

#include "book/diagnostics.h"
#include "date/names.h"
#include "platform/ascii.h"

namespace zorv {

namespace {

// Empty text is refused here because std::all_of alone would accept it, and parse_month_word could
// then take an empty word for month 0.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit);
}

// At most nine digits are converted: 999999999 still fits an int32_t, ten digits might not.
int32_t number(std::string_view digits) {
  return field_to_int(digits.data(), std::min<size_t>(digits.size(), 9));
}

}  // namespace

bool read_iso_date(std::string_view text, WrittenDate& date, bool bc) {
  // Two dashes are looked for before a sign, so --10-26 has no year even with bc set.
  if (text.substr(0, 2) == "--") {
    std::string_view rest = text.substr(2);
    if (rest.size() == 5 && rest[2] == '-') {
      if (!all_digits(rest.substr(0, 2)) || !all_digits(rest.substr(3))) return false;
      date = WrittenDate{0, number(rest.substr(0, 2)), number(rest.substr(3))};
      return true;
    }
    if (rest.size() != 4 || !all_digits(rest)) return false;
    date = WrittenDate{0, number(rest.substr(0, 2)), number(rest.substr(2))};
    return true;
  }
  const bool negative = bc && !text.empty() && text[0] == '-';
  const std::string_view unsigned_text = negative ? text.substr(1) : text;
  // The search starts after the sign: -044-03-15 with bc gives the year 044 and the rest 03-15.
  // Without bc the dash found is the sign itself, and the nine characters after it fail the length
  // check.
  const size_t dash = unsigned_text.find('-');
  std::string_view year, month, day;
  if (dash == std::string_view::npos) {
    if (negative || unsigned_text.size() != 8) return false;
    year = unsigned_text.substr(0, 4);
    month = unsigned_text.substr(4, 2);
    day = unsigned_text.substr(6, 2);
  } else {
    year = unsigned_text.substr(0, dash);
    const std::string_view rest = unsigned_text.substr(dash + 1);
    if (rest.size() != 5 || rest[2] != '-') return false;
    month = rest.substr(0, 2);
    day = rest.substr(3);
    if (!negative && year.size() != 4) return false;
  }
  if (!all_digits(year) || !all_digits(month) || !all_digits(day) || year.size() > 9) return false;
  date = WrittenDate{negative ? -number(year) : number(year), number(month), number(day)};
  return true;
}

// date is filled in as the parts are read, so after a refusal it may hold numbers from the refused
// text.
Outcome parse_record_date(std::string_view text, WrittenDate& date) {
  const std::string shown = "'" + std::string(text) + "'";
  const std::string form = shown + " is not a date: write it YYYY-MM-DD, or --MM-DD without a year";
  const std::string too_long =
      "the year of " + shown + " does not fit the four columns of a record";
  std::string_view month, day;
  if (text.size() == 7 && text.substr(0, 2) == "--" && text[4] == '-') {
    date.year = 0;
    month = text.substr(2, 2);
    day = text.substr(5, 2);
  } else {
    // A year of one to four digits, a minus sign before it for one B.C.
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t dash = text.find('-', sign);
    // From the year's dash on, -MM-DD is six characters: 1980-3-15 has its dash at 4 but nine
    // characters, not ten. The length is compared first, which keeps text[dash + 3] inside the
    // text.
    if (dash == std::string_view::npos || text.size() != dash + 6 || text[dash + 3] != '-' ||
        !all_digits(text.substr(sign, dash - sign))) {
      return Outcome::refusal(form);
    }
    if (dash - sign > 4) return Outcome::refusal(too_long);
    date.year = number(text.substr(sign, dash - sign)) * (sign != 0 ? -1 : 1);
    if (date.year == 0) return Outcome::refusal("there is no year 0 (1 B.C. is -001)");
    // The minus sign takes one of the four columns, so -999 is the earliest year that fits.
    if (date.year < -999) return Outcome::refusal(too_long);
    month = text.substr(dash + 1, 2);
    day = text.substr(dash + 4, 2);
  }
  if (!all_digits(month) || !all_digits(day)) return Outcome::refusal(form);
  date.month = number(month);
  date.day = number(day);
  // A date without a year is one of any year, 29 February included.
  const bool exists = is_valid_date(date.year == 0 ? 2024 : date.year, date.month, date.day) != 0;
  if (!exists) {
    if (date.month < 1 || date.month > 12)
      return Outcome::refusal(format("there is no month %02d", date.month));
    if (date.year != 0 && date.month == 2 && date.day == 29) {
      return Outcome::refusal(format("%d is not a leap year: it has no 29 February", date.year));
    }
    return Outcome::refusal(format("%s has no day %d", english_month(date.month), date.day));
  }
  return Outcome::done();
}

bool parse_day(std::string_view text, const CivilDate& today, CivilDate& date) {
  if (text == "today") {
    date = today;
    return true;
  }
  if (text == "tomorrow") {
    // Going through the day number carries over month and year ends: 31 December 2026 gives 1
    // January 2027.
    date = date_of_day_number(day_number(today.year, today.month, today.day) + 1);
    return true;
  }
  WrittenDate written;
  // Ten characters leave only YYYY-MM-DD of the forms read_iso_date takes here: 19521026 has eight
  // and --10-26 seven.
  if (text.size() != 10 || !read_iso_date(text, written) || written.year < 1 ||
      written.year > last_listed_year || !is_valid_date(written.year, written.month, written.day)) {
    return false;
  }
  date = CivilDate{written.year, written.month, written.day};
  return true;
}

// why is set only for no_such, and year and month may by then hold the refused numbers: 2026-13
// leaves 2026 and 13. not_one changes none of the three.
MonthWord parse_month_word(std::string_view text, int32_t this_year, int32_t& year, int32_t& month,
                           std::string& why) {
  const std::string shown = "'" + std::string(text) + "'";
  const auto no_such = [&](const std::string& reason) {
    why = reason;
    return MonthWord::no_such;
  };
  if (const int32_t named = month_of_name(text); named != 0) {
    year = this_year;
    month = named;
    return MonthWord::month;
  }
  if (all_digits(text) && text.size() <= 2) {
    month = number(text);
    year = this_year;
    if (month < 1 || month > 12) return no_such("there is no month " + std::string(text));
    return MonthWord::month;
  }
  if (all_digits(text) && text.size() == 4) {
    year = number(text);
    month = 0;
    if (year < 1) return no_such("there is no year 0");
    return MonthWord::year;
  }
  if (text.size() == 7 && (text[4] == '-' || text[4] == '/') && all_digits(text.substr(0, 4)) &&
      all_digits(text.substr(5))) {
    year = number(text.substr(0, 4));
    month = number(text.substr(5));
    if (year < 1) return no_such("there is no year 0");
    if (month < 1 || month > 12) {
      return no_such(shown + " is not a month: there is no month " + std::string(text.substr(5)));
    }
    return MonthWord::month;
  }
  return MonthWord::not_one;
}

}  // namespace zorv
