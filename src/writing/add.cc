/*
 * Turns the words of an add command into lines of a datebook and puts them into the file.
 * parse_add() sorts the words into options and positional words, reads the date or the reminder's
 * day, applies the clause options to it, checks the text and leaves the finished line and its
 * clause lines in the request. check_not_past() and add_line() then work from that request, so
 * parse_add() must have succeeded first. add_line() compares the request with what the file holds
 * and adds the lines only when they are not there already. Problems travel back as an Outcome with
 * a message for the user.
 */
#include "writing/add.h"

#include <algorithm>
#include <cstring>

#include "book/dates.h"
#include "book/diagnostics.h"
#include "book/encoding.h"
#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "datebook/reader.h"
#include "datebook/repeats.h"
#include "platform/ascii.h"
#include "platform/utf8.h"
#include "writing/datebook_lines.h"
#include "writing/file_write.h"
#include "writing/merge.h"

namespace zorv {

namespace {

// A word in a date's place that starts like an option but is a date:
// --MM-DD, or a year B.C. (-044-03-15).
bool is_date_word(const std::string& word) {
  // Without this test --05-14 would be refused as an unknown option. A minus and a digit are
  // enough for the second form, so a word such as -5 also counts as positional and is left for the
  // date parser or the text.
  WrittenDate date;
  return read_iso_date(word, date, true) ||
         (word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9');
}

// The forms a reminder's day is written in, for a message.
const char* const reminder_forms =
    "write one of: 2027-03-14; every day from 2027-01-04; every weekday from 2027-01-04; "
    "every 10 days from 2027-01-04; every week from 2026-01-06; every 3 weeks from 2026-01-06; "
    "every Mon, Wed, Fri from 2027-01-04; every month from 2026-01-15; every 3 months from "
    "2026-01-15; every year from 2027-03-14; second Sunday of May (first to fifth, last, "
    "second-to-last); last Friday of every month; every Monday; every Sunday of December; day 1 "
    "of every month; last day of every month; Easter, Easter+49, Easter-2 (see zorvbook add "
    "--help)";

// Splits at spaces and tabs and lower-cases, so the comparisons in parse_reminder_day() need one
// spelling only. Runs of blanks give no empty words: "Every  Monday" becomes "every", "monday".
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(ascii_lower(word));
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no blank after it to push it.
  if (!word.empty()) words.push_back(ascii_lower(word));
  return words;
}

// "first" to "fifth" and "1st" to "5th" as 1 to 5, "last" as -1,
// "second-to-last" to "fifth-to-last" as -2 to -5; 0 for anything else.
int32_t ordinal_of(const std::string& word) {
  // The empty string at index 0 makes the index the number itself; the search starts at 1 and
  // never compares with it.
  static const char* const words[6] = {"", "first", "second", "third", "fourth", "fifth"};
  static const char* const numbers[6] = {"", "1st", "2nd", "3rd", "4th", "5th"};
  if (word == "last") return -1;
  const std::string suffix = "-to-last";
  // Strictly longer, so that a bare "-to-last" has no empty base. "second-to-last" is cut to
  // "second", found at 2 and returned as -2; "2nd-to-last" gives the same.
  const bool from_end = word.size() > suffix.size() &&
                        word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0;
  const std::string base = from_end ? word.substr(0, word.size() - suffix.size()) : word;
  for (int32_t n = 1; n <= 5; ++n) {
    if (base == words[n] || base == numbers[n]) {
      if (from_end && n == 1) return 0;  // "first-to-last" is no day
      return from_end ? -n : n;
    }
  }
  return 0;
}

}  // namespace

// Compares the words with one known shape after another. Each branch fills the local rule and
// clears the problem, or leaves a message in it. The rule reaches the record only on success, but
// the record's date and the clauses may already be changed when the day is refused, so a caller
// must drop both then.
Outcome parse_reminder_day(const std::string& when, RecordLine& record, Clauses& clauses) {
  std::vector<std::string> w = words_of(when);
  const std::string refused = "'" + when + "' is not a reminder's day: " + reminder_forms;
  ReminderRule rule{};
  record.month = record.day = record.year = 0;
  // "every Mon, Wed, Fri from DATE": the weekdays as one list.
  uint8_t on = 0;
  // Only the words between "every" and "from" are looked at. "every day from ..." comes through
  // here too, and keeps its words because "day" is not the name of a weekday.
  if (w.size() >= 4 && w[0] == "every" && w[w.size() - 2] == "from") {
    std::string list;
    // A comma after each word makes blanks and commas equal separators: "mon, wed" becomes
    // "mon,,wed," and the empty name between is skipped below.
    for (size_t i = 1; i + 2 < w.size(); ++i) list += w[i] + ",";
    bool all_weekdays = true;
    // The list ends with a comma, so find() succeeds on every round and the loop stops at the
    // list's end. Without that last comma, npos + 1 would be 0 and the loop would start over.
    for (size_t at = 0; at < list.size(); at = list.find(',', at) + 1) {
      const std::string name = list.substr(at, list.find(',', at) - at);
      if (name.empty()) continue;
      const int32_t weekday = weekday_of_name(name);
      if (weekday < 0) all_weekdays = false;
      // One bit for each weekday number, so a day named twice counts once. With Sunday as 0,
      // Monday, Wednesday and Friday give 0x2A.
      if (weekday >= 0) on = static_cast<uint8_t>(on | 1u << weekday);
    }
    // A list of any length is folded into one four-word shape, which a branch below matches; the
    // days themselves stay in the mask. One word that is no weekday leaves the words as they were.
    if (all_weekdays && on != 0) w = {"every", "weekdays-on", "from", w.back()};
  }
  // A step of 1 is the plain repeat and gets no clause: "every 1 weeks from" is stored like "every
  // week from".
  const auto every = [&clauses](int32_t n, char unit) {
    if (n <= 1) return;
    clauses.given = static_cast<uint16_t>(clauses.given | clause_every);
    clauses.every = n;
    clauses.every_unit = unit;
  };
  const auto on_days = [&clauses](uint8_t days) {
    clauses.given = static_cast<uint16_t>(clauses.given | clause_on);
    clauses.on = days;
  };
  // Gives 0 for a word that is not all digits or has more than four, and the branch that uses it
  // asks for at least 1. The word is never empty, because words_of() makes no empty words.
  const auto step_of = [](const std::string& word) {
    return word.size() <= 4 && std::all_of(word.begin(), word.end(), is_ascii_digit)
               ? field_to_int(word.data(), word.size())
               : 0;
  };
  // Shared by the forms with a start date: sets the form, the repeat letter and the record's date,
  // and returns "" or why the date does not do.
  const auto dated = [&](const std::string& text, char repeat) {
    WrittenDate date;
    if (const Outcome problem = parse_record_date(text, date); !problem.is_ok()) {
      return problem.message;
    }
    // A year of 0 stands for a date without a year. A birthday or an event may have one, but a
    // dated reminder needs a year to start from.
    if (date.year == 0) {
      return "a reminder's date has its year: write it YYYY-MM-DD ('" + text + "')";
    }
    rule.form = RuleForm::dated;
    rule.repeat = repeat;
    record.month = date.month;
    record.day = date.day;
    record.year = date.year;
    return std::string();
  };
  // Starts as refused, so words that match no shape, and branches that give up without a message
  // of their own, end with the list of forms.
  std::string problem = refused;
  if (w.size() == 1 && w[0].compare(0, 6, "easter") == 0) {
    // What follows the six letters is empty or a sign with one to three digits: "easter+49" gives
    // 49, "easter-2" gives -2. "Easter + 49" with blanks is three words and is not matched.
    const std::string rest = w[0].substr(6);
    rule.form = RuleForm::easter;
    if (rest.empty()) {
      problem = "";
    } else if ((rest[0] == '+' || rest[0] == '-') && rest.size() >= 2 && rest.size() <= 4 &&
               std::all_of(rest.begin() + 1, rest.end(), is_ascii_digit)) {
      const int32_t days = field_to_int(rest.data() + 1, rest.size() - 1);
      if (days >= 1 && days <= 365) {
        rule.offset = static_cast<int16_t>(rest[0] == '-' ? -days : days);
        problem = "";
      } else {
        problem = "Easter" + rest + " is not a day a reminder holds: 1 to 365 days from Easter";
      }
    }
  } else if (w.size() == 1) {
    problem = dated(w[0], ' ');
  } else if (w.size() == 4 && w[0] == "every" && w[2] == "from" &&
             (w[1] == "day" || w[1] == "week" || w[1] == "month" || w[1] == "year")) {
    // The unit's first letter in upper case is the repeat letter: D, W, M or Y.
    problem = dated(w[3], static_cast<char>(w[1][0] - 'a' + 'A'));
  } else if (w.size() == 4 && w[0] == "every" && w[1] == "weekday" && w[2] == "from") {
    problem = dated(w[3], 'D');
    // Bits 1 to 5 of the weekday mask, Monday to Friday with Sunday as 0, on top of a daily
    // repeat.
    on_days(0x3E);
  } else if (w.size() == 4 && w[0] == "every" && w[1] == "weekdays-on" && w[2] == "from") {
    problem = dated(w[3], 'W');
    on_days(on);
  } else if (w.size() == 5 && w[0] == "every" && w[1] == "2" && w[2] == "weeks" && w[3] == "from") {
    // Two weeks have a repeat letter of their own and need no clause. This branch must stand
    // before the general one below, which would also match and write a weekly repeat with a step
    // of 2.
    problem = dated(w[4], 'F');
  } else if (w.size() == 5 && w[0] == "every" && step_of(w[1]) >= 1 && w[3] == "from" &&
             (w[2] == "days" || w[2] == "weeks" || w[2] == "months" || w[2] == "years")) {
    const char unit = static_cast<char>(w[2][0] - 'a' + 'A');
    problem = dated(w[4], unit);
    // The step goes into a clause beside the plain repeat: "every 3 weeks from" becomes repeat W
    // with a clause of 3 and W.
    every(step_of(w[1]), unit);
  } else if (w.size() >= 2 && w[0] == "every" && weekday_of_name(w[1]) >= 0 &&
             (w.size() == 2 || (w.size() == 4 && w[2] == "of" && month_of_name(w[3]) != 0))) {
    rule.form = RuleForm::weekday;
    rule.weekday = static_cast<int8_t>(weekday_of_name(w[1]));
    // Month 0 means no month was named: "every monday" holds all year, "every sunday of december"
    // has 12.
    rule.month = static_cast<int8_t>(w.size() == 4 ? month_of_name(w[3]) : 0);
    problem = "";
  } else if (w.size() == 5 && w[0] == "day" && w[2] == "of" && w[3] == "every" && w[4] == "month" &&
             w[1].size() <= 2 && std::all_of(w[1].begin(), w[1].end(), is_ascii_digit)) {
    // At most two digits were let in, so this is 0 to 99 and the range check below decides.
    const int32_t day = field_to_int(w[1].data(), w[1].size());
    if (day >= 1 && day <= 31) {
      rule.form = RuleForm::day_of_month;
      rule.day = static_cast<int8_t>(day);
      problem = "";
    } else {
      problem = format("there is no day %d of a month: day 1 to day 31", day);
    }
  } else if (w.size() == 5 && w[0] == "last" && w[1] == "day" && w[2] == "of" && w[3] == "every" &&
             w[4] == "month") {
    rule.form = RuleForm::day_of_month;
    // -1 counts from the end, so the rule fits months of 28 to 31 days.
    rule.day = -1;
    problem = "";
  } else if ((w.size() == 4 || w.size() == 5) && w[2] == "of" && ordinal_of(w[0]) != 0 &&
             weekday_of_name(w[1]) >= 0) {
    // "second sunday of may" gives nth 2 and month 5; "last friday of every month" gives nth -1
    // and month 0. If the last word is neither a month nor part of "every month", the problem
    // stays as it was.
    const bool every_month = w.size() == 5 && w[3] == "every" && w[4] == "month";
    const int32_t month = w.size() == 4 ? month_of_name(w[3]) : 0;
    if (every_month || month != 0) {
      rule.form = RuleForm::nth_weekday;
      rule.nth = static_cast<int8_t>(ordinal_of(w[0]));
      rule.weekday = static_cast<int8_t>(weekday_of_name(w[1]));
      rule.month = static_cast<int8_t>(month);
      problem = "";
    }
  }
  if (!problem.empty()) return Outcome::refusal(problem);
  record.rule = rule;
  return Outcome::done();
}

// Gives minutes since midnight, with end at -1 when there is no span: "18:00-19:30" becomes 1080
// and 1170. Start may already be set when the end is refused.
Outcome parse_clock_time(const std::string& text, int32_t& start, int32_t& end) {
  std::string t;
  for (const char c : text) {
    // Spaces go wherever they stand, so "6:30 PM" and "18:00 - 19:30" read like their tight forms.
    if (c != ' ') t += to_ascii_lower(c);
  }
  const std::string refused = "'" + text +
                              "' is not a time of day: write 18:00, 6pm or 6:30pm, or a span "
                              "such as 18:00-19:30";
  // Reads one time into minute, and leaves it alone when it returns false.
  const auto one = [&](const std::string& part, int32_t& minute) {
    std::string digits = part;
    int32_t half = -1;  // 0 am, 12 pm
    if (digits.size() > 2 && (digits.ends_with("am") || digits.ends_with("pm"))) {
      half = digits.ends_with("pm") ? 12 : 0;
      digits.resize(digits.size() - 2);
    }
    const size_t colon = digits.find(':');
    const std::string hours = digits.substr(0, colon);
    const std::string minutes = colon == std::string::npos ? "" : digits.substr(colon + 1);
    const auto all_digits = [](const std::string& x) {
      return !x.empty() && std::all_of(x.begin(), x.end(), is_ascii_digit);
    };
    if (!all_digits(hours) || hours.size() > 2) return false;
    if (colon != std::string::npos && (minutes.size() != 2 || !all_digits(minutes))) return false;
    if (colon == std::string::npos && half < 0) return false;  // "6" alone
    int32_t hour = field_to_int(hours.data(), hours.size());
    const int32_t minute_of_hour = minutes.empty() ? 0 : field_to_int(minutes.data(), 2);
    if (half >= 0) {
      if (hour < 1 || hour > 12) return false;
      // The remainder brings 12 to 0 before the half day is added: 12am is hour 0, 12pm is 12, and
      // 6:30pm is hour 18, minute 1110.
      hour = hour % 12 + half;
    }
    if (hour > 23 || minute_of_hour > 59) return false;
    minute = hour * 60 + minute_of_hour;
    return true;
  };
  // Each side of the dash is read on its own, so "6-7pm" is refused: its first part is a bare "6".
  const size_t dash = t.find('-');
  end = -1;
  if (!one(t.substr(0, dash), start)) return Outcome::refusal(refused);
  if (dash != std::string::npos) {
    if (!one(t.substr(dash + 1), end)) return Outcome::refusal(refused);
    // Both times are of one day, so a span over midnight such as 23:00-01:00 is refused, and so is
    // one of no length.
    if (end <= start) {
      return Outcome::refusal("'" + text + "': the end of a time must be after its start");
    }
  }
  return Outcome::done();
}

Outcome check_add_text(const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos)
    return Outcome::refusal("give the text of the line");
  // Must come before the loop below, which steps through the text by the length of each UTF-8
  // character.
  if (!is_utf8(text.data(), text.size())) return Outcome::refusal("the text is not UTF-8");
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_character_length(text.data() + i, text.size() - i);
    const std::string_view character(text.data() + i, n);
    if (character == "\n" || character == "\r") {
      return Outcome::refusal("the text holds a line break; a line is one line");
    }
    if (is_control_character(character))
      return Outcome::refusal("the text holds a control character");
    i += n;
  }
  // The column is counted in the finished line, from 1: the text starts after text_offset places,
  // and the offset found is counted from the text's own start.
  if (const Invisible invisible = find_invisible(text); invisible.length != 0) {
    return Outcome::refusal(
        format("the text holds %s %s, which is not seen but changes how the line reads, at "
               "column %zu of the line: leave it out",
               code_point_text(invisible.code_point).c_str(), invisible.name,
               text_offset + 1 + invisible.offset));
  }
  // The limit is in bytes, so a text with accented letters reaches it with fewer characters.
  if (text.size() > record_text_max) {
    return Outcome::refusal(
        format("the text is %zu bytes; ZORV shows at most %zu", text.size(), record_text_max));
  }
  return Outcome::done();
}

namespace {

// The clause options of a reminder, into its clauses; refused with why
// they do not read, or do not go with its day.
Outcome apply_clause_options(const std::vector<std::pair<std::string, std::string>>& options,
                             AddRequest& request) {
  Clauses& c = request.clauses;
  // Marks a clause as given and refuses a second one of its kind. Exceptions may be repeated,
  // since each adds a day to the list.
  const auto give = [&c](ClauseBit bit, const std::string& name) {
    if (c.has(bit) && bit != clause_except) {
      return Outcome::refusal(name + " is given twice");
    }
    c.given = static_cast<uint16_t>(c.given | bit);
    return Outcome::done();
  };
  // Dates are kept as Julian day numbers, which compare and sort as plain integers.
  const auto date_of = [](const std::string& name, const std::string& value, int32_t& jdn) {
    int32_t year, month, day;
    if (!read_iso_date(value.data(), value.size(), year, month, day)) {
      return Outcome::refusal(name + " " + value +
                              ": write the date YYYY-MM-DD, of the years 1 to 9999");
    }
    jdn = julian_day_number(year, month, day);
    return Outcome::done();
  };
  // Takes "5 days" or "10 times" as well as the bare number. The length check comes before the
  // conversion and keeps it to five digits.
  const auto number_of = [](const std::string& name, std::string value, int32_t low, int32_t high,
                            int32_t& n) {
    if (value.ends_with(" days")) value.resize(value.size() - 5);
    if (value.ends_with(" times")) value.resize(value.size() - 6);
    if (value.empty() || value.size() > 5 ||
        !std::all_of(value.begin(), value.end(), is_ascii_digit) ||
        (n = field_to_int(value.data(), value.size())) < low || n > high) {
      return Outcome::refusal(
          format("%s %s: give a number from %d to %d", name.c_str(), value.c_str(), low, high));
    }
    return Outcome::done();
  };
  for (const auto& [name, value] : options) {
    Outcome problem = Outcome::done();
    if (name == "--at") {
      // The end stays -1 for a single time. The largest minute is 23 * 60 + 59 = 1439, so both fit
      // into 16 bits.
      int32_t start = 0, end = -1;
      problem = parse_clock_time(value, start, end);
      if (problem.is_ok()) problem = give(clause_at, name);
      c.start_minute = static_cast<int16_t>(start);
      c.end_minute = static_cast<int16_t>(end);
    } else if (name == "--from") {
      problem = date_of(name, value, c.from);
      if (problem.is_ok()) problem = give(clause_from, name);
    } else if (name == "--until") {
      problem = date_of(name, value, c.until);
      if (problem.is_ok()) problem = give(clause_until, name);
    } else if (name == "--times") {
      problem = number_of(name, value, 1, clause_times_max, c.times);
      if (problem.is_ok()) problem = give(clause_times, name);
    } else if (name == "--except") {
      int32_t day = 0;
      problem = date_of(name, value, day);
      if (problem.is_ok()) {
        // The result can be dropped: give() does not refuse an exception.
        give(clause_except, name);
        if (std::find(request.excepts.begin(), request.excepts.end(), day) ==
            request.excepts.end()) {
          request.excepts.push_back(day);
        }
      }
    } else if (name == "--for") {
      int32_t days = 1;
      problem = number_of(name, value, 1, clause_span_max, days);
      c.span = static_cast<int16_t>(days);
      if (problem.is_ok()) problem = give(clause_for, name);
    } else if (name == "--warn") {
      int32_t days = 1;
      problem = number_of(name, value, 1, clause_warn_max, days);
      c.warn = static_cast<int16_t>(days);
      if (problem.is_ok()) problem = give(clause_warn, name);
    } else if (name == "--weekend") {
      const std::string move = ascii_lower(value);
      // none doubles as "not understood" here and is refused just below, so it is never stored
      // with the clause's bit.
      c.weekend = move == "before"    ? WeekendMove::before
                  : move == "after"   ? WeekendMove::after
                  : move == "nearest" ? WeekendMove::nearest
                  : move == "skip"    ? WeekendMove::skip
                                      : WeekendMove::none;
      problem = c.weekend == WeekendMove::none
                    ? Outcome::refusal("--weekend " + value + ": before, after, nearest or skip")
                    : give(clause_weekend, name);
    }
    if (!problem.is_ok()) return problem;
  }
  // Sorted, and without duplicates from above, so the same days given in another order make the
  // same request.
  std::sort(request.excepts.begin(), request.excepts.end());
  // Only after the loop, when all the clauses are known: whether one fits can depend on the record
  // and on the others, and the options come in any order.
  if (const ClauseMisfit misfit = clause_misfit(request.record, c); misfit != ClauseMisfit::none) {
    return Outcome::refusal(misfit_text(misfit, request.record, c));
  }
  // Each day is tested against the reminder without its exceptions; with them, the day would
  // already be taken out.
  ExceptList none;
  for (const int32_t day : request.excepts) {
    if (!reminder_occurs_on(request.record, c, none, day)) {
      return Outcome::refusal("--except " + iso_date(day) + ": the reminder never falls on it");
    }
  }
  return Outcome::done();
}

}  // namespace

Outcome parse_add(const std::vector<std::string>& words, AddRequest& request) {
  // Clears what an earlier call left in the request.
  request = AddRequest{};
  std::vector<std::string> rest;  // the words that are not options, in order
  bool hide_year = false, options_over = false, into_given = false;
  // The clause options, each as its name and value, in order.
  std::vector<std::pair<std::string, std::string>> clause_options;
  static const char* const clause_option_names[] = {"--at",     "--from", "--until",   "--times",
                                                    "--except", "--for",  "--weekend", "--warn"};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Matches the whole name or the name followed by "=", so "--format" is not taken for "--for".
    const auto clause_option = [&word]() -> std::string {
      for (const char* name : clause_option_names) {
        const std::string n = name;
        if (word == n || word.starts_with(n + "=")) return n;
      }
      return "";
    };
    // Positional words are picked out first: anything after "--", a lone "-", an empty word, and
    // dates that start with a minus.
    if (options_over || word.size() < 2 || word[0] != '-' || is_date_word(word)) {
      rest.push_back(word);
    } else if (const std::string name = clause_option(); !name.empty()) {
      std::string value;
      // A longer word has "=" right after the name, so "--at=18:00" gives "18:00". An empty value
      // after "=" is passed on and judged by the option's own parser.
      if (word.size() > name.size()) {
        value = word.substr(name.size() + 1);
      } else if (i + 1 < words.size()) {
        // The next word is the value whatever it looks like, even with a leading minus, and the
        // loop does not see it again.
        value = words[++i];
      } else {
        return Outcome::refusal(name + " needs a value");
      }
      clause_options.emplace_back(name, value);
    } else if (word == "--") {
      options_over = true;
    } else if (word == "--into") {
      if (i + 1 == words.size()) return Outcome::refusal("--into needs the datebook file");
      request.into = words[++i];
      if (request.into.empty())
        return Outcome::refusal("--into needs the datebook file: it is empty");
      into_given = true;
    } else if (word.compare(0, 7, "--into=") == 0) {
      request.into = word.substr(7);
      if (request.into.empty())
        return Outcome::refusal("--into= needs the datebook file after the =");
      into_given = true;
    } else if (word == "--hide-year") {
      hide_year = true;
    } else if (word == "--help" || word == "-h") {
      // Returns before the checks for --into and for a kind, so the line is still empty: a caller
      // must look at help before using the request.
      request.help = true;
      return Outcome::done();
    } else {
      return Outcome::refusal("no such option: " + word);
    }
  }
  if (!into_given) return Outcome::refusal("give the datebook to add to with --into FILE");
  if (rest.empty())
    return Outcome::refusal("say what to add: birthday, event, reminder or message");
  const std::string& kind = rest[0];
  size_t text_from = 1;
  if (kind == "message") {
    request.message = true;
    if (hide_year) return Outcome::refusal("--hide-year is for birthdays");
    if (!clause_options.empty()) {
      return Outcome::refusal(clause_options[0].first +
                              (clause_options[0].first == "--warn"
                                   ? " is for birthdays, events and reminders"
                                   : " is for reminders"));
    }
  } else if (kind == "birthday" || kind == "event") {
    for (const auto& option : clause_options) {
      if (option.first != "--warn") return Outcome::refusal(option.first + " is for reminders");
    }
    if (rest.size() < 2)
      return Outcome::refusal("give the date of the " + kind + ": YYYY-MM-DD or --MM-DD");
    if (hide_year && kind == "event") return Outcome::refusal("--hide-year is for birthdays");
    WrittenDate date;
    if (Outcome problem = parse_record_date(rest[1], date); !problem.is_ok()) return problem;
    // The text stays empty until check_add_text() has passed it; it is set just before the line is
    // written.
    request.record = new_record(kind == "birthday" ? EntryKind::birthday : EntryKind::event,
                                date.month, date.day, date.year, "");
    request.record.hide_year = hide_year;
    if (Outcome problem = apply_clause_options(clause_options, request); !problem.is_ok()) {
      return problem;
    }
    text_from = 2;
  } else if (kind == "reminder") {
    if (hide_year) return Outcome::refusal("--hide-year is for birthdays");
    if (rest.size() < 2) {
      return Outcome::refusal(std::string("give the day of the reminder, as one argument: ") +
                              reminder_forms);
    }
    request.record = new_record(EntryKind::reminder, 0, 0, 0, "");
    // The day must be read before the options, since apply_clause_options() tests them against the
    // rule set here.
    if (Outcome problem = parse_reminder_day(rest[1], request.record, request.clauses);
        !problem.is_ok()) {
      return problem;
    }
    if (Outcome problem = apply_clause_options(clause_options, request); !problem.is_ok()) {
      return problem;
    }
    text_from = 2;
  } else {
    return Outcome::refusal("no such kind of line: " + kind +
                            " (birthday, event, reminder or message)");
  }
  std::string text;
  // The remaining words are joined with single spaces, so the text needs no quotes: "event
  // 2027-03-14 Pi day" has the text "Pi day".
  for (size_t i = text_from; i < rest.size(); ++i) text += (i > text_from ? " " : "") + rest[i];
  if (Outcome problem = check_add_text(text); !problem.is_ok()) return problem;
  // One more than the longest line, for the zero that ends it; the buffer is read as a C string
  // below.
  char line[record_line_max + 1];
  if (request.message) {
    request.text = text;
    write_message_line(text.data(), text.size(), line, sizeof line);
  } else {
    set_record_text(request.record, text.data(), text.size());
    write_record_line(request.record, line, sizeof line);
    bool written = true;
    request.clause_lines = clause_lines(request.clauses, request.excepts, written);
    if (!written) return Outcome::refusal("the clauses cannot be written");
  }
  request.line = line;
  if (request.line.empty()) return Outcome::refusal("the line cannot be written");
  return Outcome::done();
}

Outcome check_not_past(const AddRequest& request, const ShownDate& today) {
  // Only a reminder of a single date can be over for good. Repeats, rules, birthdays, events and
  // messages pass.
  const RecordLine& record = request.record;
  if (request.message || record.kind != EntryKind::reminder ||
      record.rule.form != RuleForm::dated || record.rule.repeat != ' ' || record.year < 1) {
    return Outcome::done();
  }
  const Clauses& c = request.clauses;
  // Its last day: the end of its span, and a weekend move after it.
  const int32_t start = julian_day_number(record.year, record.month, record.day);
  // An upper bound: a span of 3 days adds 2, and a move off a Saturday to Monday adds at most 2
  // more. It may let through a reminder that is just over, but does not refuse one that could
  // still show.
  const int32_t last =
      start + (c.has(clause_for) ? c.span - 1 : 0) +
      (c.weekend == WeekendMove::after || c.weekend == WeekendMove::nearest ? 2 : 0);
  if (last >= julian_day_number(today.year, today.month, today.day)) return Outcome::done();
  return Outcome::refusal(format(
      "%04d-%02d-%02d has passed: a reminder of that day alone would never show (give a day to "
      "come, or a rule such as 'every year from %04d-%02d-%02d')",
      record.year, record.month, record.day, record.year, record.month, record.day));
}

// Reports a line that is already there through already_there, with success and unchanged bytes.
// The same record with other clauses is refused instead of being added a second time.
Outcome add_line(const AddRequest& request, bool& already_there) {
  already_there = false;
  if (!request.message) {
    if (Outcome problem = check_target_record(request.into, request.record); !problem.is_ok()) {
      return problem;
    }
  }
  return change_datebook(request.into, [&](const std::string& old_bytes, std::string& bytes) {
    if (Outcome problem = check_synced_file(request.into, old_bytes); !problem.is_ok()) {
      return problem;
    }
    // The line in the file's encoding, and what is there already compared
    // in it.
    RecordLine record = request.record;
    // The file is compared byte for byte, so the message is first brought into the file's
    // encoding; a UTF-8 "é" would not match the one byte it takes in WINDOWS-1252.
    std::string message = request.text, line;
    std::string why;
    if (request.message) {
      const TextEncoding encoding = text_encoding(old_bytes);
      if (!in_encoding(request.text, encoding, message)) {
        return Outcome::refusal(request.into + " is in " + encoding_name(encoding) +
                                ", which has no character for part of the text: convert "
                                "it to UTF-8 first (iconv -f WINDOWS-1252 -t UTF-8)");
      }
      char written[record_line_max + 1];
      line.assign(written,
                  write_message_line(message.data(), message.size(), written, sizeof written));
    } else {
      if (Outcome fits = record_in_file_encoding(request.record, request.into, old_bytes, record);
          !fits.is_ok()) {
        return fits;
      }
      line = line_of(record);
    }
    // The same record, and the attribute lines below it.
    bool same = false;
    size_t same_line = 0;
    std::vector<std::string> clauses_there;
    // Closes the matching record that is open, once its clause lines are complete: equal clauses
    // mean the reminder is there, others only note where it stands. The first such place is kept
    // for the message.
    const auto judge = [&] {
      if (!same) return;
      same = false;
      if (clauses_there == request.clause_lines)
        already_there = true;
      else if (why.empty())
        why = format("line %zu", same_line);
    };
    PieceVisitor reader([&](const char* piece, size_t length, Place place) {
      RecordLine there;
      // Clause lines count only directly below a matching record; those of other records fall
      // through and match nothing.
      if (same && is_clause_line(piece, length)) {
        clauses_there.emplace_back(piece,
                                   length > 0 && piece[length - 1] == '\n' ? length - 1 : length);
        return true;
      }
      // Any other piece ends the block of clause lines, so the open record is judged before this
      // piece is looked at.
      judge();
      if (request.message) {
        const char* text;
        const size_t text_length = message_text(piece, length, text);
        std::string_view found(text, text_length);
        if (!found.empty() && found.back() == '\n') found.remove_suffix(1);
        // Assigned anew for each piece, so the reading has to stop at the first match or the next
        // piece would overwrite it.
        already_there = line_kind(piece[0]) == EntryKind::message && found == message;
      } else if (read_record_line(piece, length, there) && same_record(there, record)) {
        same = true;
        same_line = place.line;
        clauses_there.clear();
      }
      return !already_there;
    });
    read_pieces(old_bytes.data(), old_bytes.size(), reader);
    // A matching record at the end of the file has no piece after it to close it.
    judge();
    // Refused only if no copy with equal clauses was found: the reading goes on after a record
    // with other clauses, and a later exact one wins.
    if (!already_there && !why.empty()) {
      return Outcome::refusal(request.into + " holds this reminder already, at " + why +
                              ", with other clauses: change them there");
    }
    // The clause lines follow their record directly, because they belong to the record above them.
    std::vector<std::string> lines{line};
    lines.insert(lines.end(), request.clause_lines.begin(), request.clause_lines.end());
    bytes = already_there ? old_bytes : with_lines_added(old_bytes, lines);
    return Outcome::done();
  });
}

}  // namespace zorv
