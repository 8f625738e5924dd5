// remind's reminder files as records: the REM lines whose days a datebook
// line holds exactly, and why each of the others is skipped.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <bitset>

#include "book/diagnostics.h"
#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "date/names.h"
#include "datebook/repeats.h"
#include "exchange/import.h"
#include "exchange/import_text.h"
#include "platform/ascii.h"
#include "platform/utf8.h"

namespace zorv {

namespace {

constexpr uint8_t weekend_bits = (1 << 0) | (1 << 6);  // Sunday and Saturday
constexpr int include_depth_max = 8;                   // as remind nests them
// The first year remind shows anything in: a day of every year with clauses
// is a reminder of every year from then.
constexpr int32_t remind_first_year = 1990;

// A line as remind reads it: those ending in a backslash joined to the next.
struct ScriptLine {
  std::string text;
  size_t number;  // of its first line, from 1
};

std::vector<ScriptLine> script_lines(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<ScriptLine> lines;
  std::string joined;
  size_t first = 0, number = 0;
  bool open = false;
  size_t at = 0;
  while (at <= bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!open) first = number;
    const bool continued = !line.empty() && line.back() == '\\';
    if (continued) line.remove_suffix(1);
    joined.append(line);
    open = continued;
    if (!open) {
      if (joined == "__EOF__") break;
      lines.push_back(ScriptLine{std::move(joined), first});
      joined.clear();
    }
    if (end == bytes.size()) break;
    at = end + 1;
  }
  if (open) lines.push_back(ScriptLine{std::move(joined), first});
  return lines;
}

// The words of a line, each with where it starts.
struct Word {
  std::string_view text;
  size_t at;
};

std::vector<Word> words_of(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(Word{line.substr(start, i - start), start});
  }
  return words;
}

bool is_word(std::string_view word, const char* keyword) {
  return equal_ignoring_case(word, keyword);
}

// The days the script leaves out (OMIT): weekdays, and the month and day
// of each date (of any year: a date of one year is taken for every year).
struct Omits {
  uint8_t weekdays = 0;
  std::bitset<13 * 32> dates;  // bit month * 32 + day
  bool unread = false;         // an OMIT whose days are not known

  bool has_dates() const { return unread || dates.any(); }
  void add(int32_t month, int32_t day) { dates.set(static_cast<size_t>(month * 32 + day)); }

  // True when a date it leaves out can fall within before days before and
  // after days after a day of the year (month, day), in any year.
  bool near(int32_t month, int32_t day, int32_t before, int32_t after) const {
    if (unread) return true;
    for (const int32_t year : {2001, 2004}) {
      if (is_valid_date(year, month, day) == 0) continue;
      const int32_t center = julian_day_number(year, month, day);
      for (int32_t jdn = center - before; jdn <= center + after; ++jdn) {
        const CivilDate date = date_of_jdn(jdn);
        if (dates.test(static_cast<size_t>(date.month * 32 + date.day))) return true;
      }
    }
    return false;
  }
};

// As deep as PUSH-OMIT-CONTEXT is followed; a file pushes far less.
constexpr size_t omit_contexts_max = 1000;

struct Script {
  const ImportOptions& options;
  Imported& imported;
  Omits omits;
  std::vector<Omits> pushed;
  int depth = 0;
};

// A date written "2027-03-14" or "2027/03/14", perhaps with "@10:30": true
// with its fields (minute -1 without a time).
bool short_date(std::string_view word, int32_t& year, int32_t& month, int32_t& day,
                int32_t& minute) {
  minute = -1;
  std::string_view time;
  if (const size_t at = word.find('@'); at != std::string_view::npos) {
    time = word.substr(at + 1);
    word = word.substr(0, at);
  }
  if (word.size() != 10 || (word[4] != '-' && word[4] != '/') || word[7] != word[4]) return false;
  year = number_word(word.substr(0, 4));
  month = number_word(word.substr(5, 2));
  day = number_word(word.substr(8, 2));
  if (year < 1 || month < 0 || day < 0) return false;
  if (!time.empty()) {
    const size_t colon = time.find(':');
    if (colon == std::string_view::npos) return false;
    const int32_t h = number_word(time.substr(0, colon)), m = number_word(time.substr(colon + 1));
    if (h < 0 || h > 23 || m < 0 || m > 59 || time.size() - colon != 3) return false;
    minute = h * 60 + m;
  }
  return true;
}

// A time of day: "10:30", "9:05pm", "12:00am"; minutes after midnight, or -1.
int32_t time_word(std::string_view word) {
  bool pm = false, am = false;
  const std::string_view suffix = word.size() > 2 ? word.substr(word.size() - 2) : "";
  if (equal_ignoring_case(suffix, "am") || equal_ignoring_case(suffix, "pm")) {
    pm = to_ascii_lower(word[word.size() - 2]) == 'p';
    am = !pm;
    word.remove_suffix(2);
  }
  const size_t colon = word.find_first_of(":.");
  if (colon == std::string_view::npos || word.size() - colon != 3) return -1;
  int32_t h = number_word(word.substr(0, colon));
  const int32_t m = number_word(word.substr(colon + 1));
  if (h < 0 || m < 0 || m > 59) return -1;
  if (am || pm) {
    if (h < 1 || h > 12) return -1;
    h = h % 12 + (pm ? 12 : 0);
  }
  if (h > 23) return -1;
  return h * 60 + m;
}

// A trigger's parts as a REM line gives them.
struct Trigger {
  int32_t day = 0, month = 0, year = 0;
  uint8_t weekdays = 0;
  int32_t back = 0;
  bool back_omits = false;  // "-N": counted in days not left out
  int32_t delta = 0;
  bool delta_omits = false;  // "+N"
  int32_t repeat = 0;        // "*N"
  int32_t at = -1;           // minutes after midnight
  int32_t duration = -1;     // minutes
  uint8_t local_omits = 0;
  enum class Move { none, skip, before, after } move = Move::none;
  int32_t until = 0;  // Julian Day Numbers, 0 for none
  int32_t from = 0;
  std::vector<std::string> not_kept;
};

// Reads a date of day, month and year words, or one short date, from
// words[i]: true with its Julian Day Number, i past it.
bool read_full_date(const std::vector<Word>& words, size_t& i, int32_t& jdn) {
  int32_t y = 0, m = 0, d = 0, minute = -1;
  if (i < words.size() && short_date(words[i].text, y, m, d, minute)) {
    if (minute >= 0 || is_valid_date(y, m, d) == 0 || y < 1 || y > 9999) return false;
    ++i;
    jdn = julian_day_number(y, m, d);
    return true;
  }
  for (int k = 0; k < 3 && i < words.size(); ++k, ++i) {
    const std::string_view w = words[i].text;
    if (const int32_t month = month_of_prefix(w); month != 0 && m == 0) {
      m = month;
    } else if (const int32_t n = number_word(w); n >= 1 && n <= 31 && d == 0) {
      d = n;
    } else if (n > 31 && n <= 9999 && y == 0) {
      y = n;
    } else {
      break;
    }
  }
  if (y == 0 || m == 0 || d == 0 || is_valid_date(y, m, d) == 0) return false;
  jdn = julian_day_number(y, m, d);
  return true;
}

// Reads the trigger of a REM line up to its type: "" with trigger, type
// and body set, or why the line is skipped.
std::string read_trigger(std::string_view line, const std::vector<Word>& words, size_t i,
                         Trigger& t, std::string& type, std::string& body) {
  bool after_at = false;
  size_t unknown = words.size();  // the first word no trigger holds
  for (; i < words.size(); ++i) {
    const std::string_view w = words[i].text;
    const bool was_after_at = after_at;
    after_at = false;
    static const char* const types[] = {"MSG",     "MSF",     "CAL", "RUN",
                                        "SATISFY", "SPECIAL", "PS",  "PSFILE"};
    bool is_type = false;
    for (const char* name : types) is_type = is_type || is_word(w, name);
    if (is_type) {
      type = ascii_upper(w);
      const size_t start = words[i].at + w.size();
      body = std::string(line.substr(std::min(line.size(), start)));
      const size_t lead = body.find_first_not_of(" \t");
      body = lead == std::string::npos ? std::string() : body.substr(lead);
      if (unknown < words.size()) {
        return "it holds \"" + record_text(std::string(words[unknown].text)) +
               "\", which is none of the parts of a REM line imported";
      }
      return "";
    }
    if (unknown < words.size()) continue;
    if (is_word(w, "REM") || is_word(w, "ONCE") || is_word(w, "NOQUEUE")) continue;
    if (is_word(w, "PRIORITY") || is_word(w, "TAG")) {
      ++i;
      continue;
    }
    if (is_word(w, "AT")) {
      if (i + 1 >= words.size() || (t.at = time_word(words[i + 1].text)) < 0) {
        return "its time (AT) is none of the forms 17:30 or 5:30pm";
      }
      ++i;
      after_at = true;
      continue;
    }
    if (is_word(w, "DURATION")) {
      const int32_t length = i + 1 < words.size() ? time_word(words[i + 1].text) : -1;
      if (length < 0) return "its DURATION is not written as 1:30";
      t.duration = length;
      ++i;
      continue;
    }
    if (is_word(w, "UNTIL") || is_word(w, "THROUGH")) {
      const bool through = is_word(w, "THROUGH");
      ++i;
      if (!read_full_date(words, i, t.until)) {
        return std::string("its end (") + (through ? "THROUGH" : "UNTIL") + ") is not a full date";
      }
      --i;
      if (through && t.repeat == 0) t.repeat = 1;
      continue;
    }
    if (is_word(w, "FROM")) {
      ++i;
      if (!read_full_date(words, i, t.from)) return "its start (FROM) is not a full date";
      --i;
      continue;
    }
    if (is_word(w, "SKIP")) {
      t.move = Trigger::Move::skip;
      continue;
    }
    if (is_word(w, "BEFORE")) {
      t.move = Trigger::Move::before;
      continue;
    }
    if (is_word(w, "AFTER")) {
      t.move = Trigger::Move::after;
      continue;
    }
    if (is_word(w, "OMIT")) {
      size_t k = i + 1;
      for (; k < words.size() && weekday_of_prefix(words[k].text) >= 0; ++k) {
        t.local_omits =
            static_cast<uint8_t>(t.local_omits | (1 << weekday_of_prefix(words[k].text)));
      }
      if (k == i + 1) return "its OMIT names no weekdays";
      i = k - 1;
      continue;
    }
    if (is_word(w, "SCANFROM") || is_word(w, "OMITFUNC") || is_word(w, "SCHED") ||
        is_word(w, "WARN") || is_word(w, "ADDOMIT") || is_word(w, "MAYBE-UNCOMPUTABLE")) {
      return "it has " + ascii_upper(w) + ", which a datebook line has no form for";
    }
    // A sign and a number: a back, an advance warning, a repeat; after AT,
    // minutes.
    if (w.size() > 1 && (w[0] == '+' || w[0] == '-' || w[0] == '*')) {
      const bool twice = w.size() > 2 && w[1] == w[0] && w[0] != '*';
      const int32_t n = number_word(w.substr(twice ? 2 : 1));
      if (n < 0) return "it holds \"" + record_text(std::string(w)) + "\", which is no number";
      if (w[0] == '+') {
        if (was_after_at) {
          t.not_kept.push_back(
              format("its warning of %d minutes before its time (+%d after AT)", n, n));
          after_at = true;
        } else {
          t.delta = n;
          t.delta_omits = !twice;
        }
      } else if (w[0] == '*') {
        if (was_after_at) {
          t.not_kept.push_back(
              format("its repeated warning every %d minutes (*%d after AT)", n, n));
        } else {
          t.repeat = n;
        }
      } else {
        t.back = n;
        t.back_omits = !twice;
      }
      continue;
    }
    int32_t y = 0, m = 0, d = 0, minute = -1;
    if (short_date(w, y, m, d, minute)) {
      if (t.year != 0 || t.month != 0 || t.day != 0) return "it gives its date twice";
      t.year = y, t.month = m, t.day = d;
      if (minute >= 0) t.at = minute;
      continue;
    }
    if (const int32_t wd = weekday_of_prefix(w); wd >= 0) {
      t.weekdays = static_cast<uint8_t>(t.weekdays | (1 << wd));
      continue;
    }
    if (const int32_t month = month_of_prefix(w); month != 0) {
      if (t.month != 0) return "it gives two months";
      t.month = month;
      continue;
    }
    if (const int32_t n = number_word(w); n >= 1) {
      if (n <= 31) {
        if (t.day != 0) return "it gives two days of the month";
        t.day = n;
      } else {
        if (t.year != 0 || n > 9999) return "it gives two years, or a year after 9999";
        t.year = n;
      }
      continue;
    }
    unknown = i;
  }
  if (unknown < words.size()) {
    // No type: remind reads the rest as the message.
    type = "MSG";
    body = std::string(line.substr(words[unknown].at));
    return "";
  }
  return "it has no message (MSG, MSF or CAL)";
}

// The text of a message: remind's substitutions (%a, %b, %"...) left out,
// as a datebook shows the day itself, and the space before one that stood
// before a stop or a comma; "%%" is a percent sign, "%_" a line break.
std::string plain_message(std::string_view body) {
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\t') {
      text += ' ';
    } else if (body[i] != '%') {
      text += body[i];
    } else if (i + 1 < body.size()) {
      ++i;
      // The substitution's letter, whole, should it be more than a byte.
      if (const size_t n = utf8_character_length(body.data() + i, body.size() - i); n > 1) {
        i += n - 1;
        continue;
      }
      if (body[i] == '%') {
        text += '%';
      } else if (body[i] == '_') {
        text += ' ';
      } else if (i + 1 >= body.size() ||
                 body.find_first_not_of(" \t", i + 1) == std::string::npos) {
        // Last: the comma or colon that led up to it goes with it.
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty() && (text.back() == ',' || text.back() == ':')) text.pop_back();
      } else if (body[i + 1] == '.' || body[i + 1] == ',') {
        while (!text.empty() && text.back() == ' ') text.pop_back();
      }
    }
  }
  std::string tidy;
  for (const char c : text) {
    if (c == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
    tidy += c;
  }
  return record_text(tidy);
}

// The first day on or after jdn whose weekday is among weekdays.
int32_t first_weekday_from(int32_t jdn, uint8_t weekdays) {
  for (int k = 0; k < 7; ++k) {
    const CivilDate date = date_of_jdn(jdn + k);
    if ((weekdays >> weekday(date.year, date.month, date.day)) & 1) return jdn + k;
  }
  return jdn;
}

int32_t only_weekday(uint8_t weekdays) {
  for (int32_t w = 0; w < 7; ++w) {
    if (weekdays == (1 << w)) return w;
  }
  return -1;
}

// The days before a day of the weekday that warn counts when it counts
// only the days omits leave in.
int32_t working_warning(int32_t weekday_of_day, int32_t warn, uint8_t omits) {
  int32_t days = 0;
  for (int32_t counted = 0, w = weekday_of_day; counted < warn && days <= 3 * clause_warn_max;) {
    w = (w + 6) % 7;
    ++days;
    if (((omits >> w) & 1) == 0) ++counted;
  }
  return days;
}

struct Made {
  std::vector<BookRecord> records;
  std::vector<std::string> notes;
};

// The reminders of a REM's trigger: "" with the records, or why none is
// made.
std::string convert(const Trigger& t, const std::string& text, const Script& script, Made& made) {
  const uint8_t omits = static_cast<uint8_t>(script.omits.weekdays | t.local_omits);
  // The dates OMIT leaves out matter to a move or a count of days, but not
  // to a day of every year that none of them comes near: without weekdays
  // left out, a day moves only when it is left out itself.
  const bool yearly = t.day != 0 && t.month != 0 && t.year == 0 && t.weekdays == 0;
  const int32_t reach = omits != 0 ? 4 : 0;
  const bool move_dates =
      script.omits.has_dates() && !(yearly && !script.omits.near(t.month, t.day, reach, reach));
  // A count of days goes back over the weekdays left out too: as far as it
  // can from any weekday.
  int32_t counted_back = 0;
  for (int32_t w = 0; w < 7; ++w) {
    counted_back = std::max(counted_back, working_warning(w, std::max(t.delta, t.back), omits));
  }
  const bool count_dates =
      script.omits.has_dates() && !(yearly && !script.omits.near(t.month, t.day, counted_back, 0));
  const bool moves = omits != 0 || move_dates;
  const bool any_omits = omits != 0 || count_dates;
  Clauses clauses;
  const auto give = [&clauses](ClauseBit bit) {
    clauses.given = static_cast<uint16_t>(clauses.given | bit);
  };
  // The weekend moves a datebook makes, for the days remind leaves out.
  if (t.move != Trigger::Move::none && moves) {
    if (move_dates) {
      return "it moves off the days the file's OMIT lines leave out, which a datebook line does "
             "not hold";
    }
    if (omits != weekend_bits) {
      return "it moves off days other than Saturday and Sunday (OMIT), which a datebook line "
             "does not";
    }
    give(clause_weekend);
    clauses.weekend = t.move == Trigger::Move::skip     ? WeekendMove::skip
                      : t.move == Trigger::Move::before ? WeekendMove::before
                                                        : WeekendMove::after;
  }
  if (t.at >= 0) {
    give(clause_at);
    clauses.start_minute = static_cast<int16_t>(t.at);
    if (t.duration > 0) {
      if (t.at + t.duration < 24 * 60) {
        clauses.end_minute = static_cast<int16_t>(t.at + t.duration);
      } else {
        made.notes.push_back("not kept: its DURATION, which runs past midnight");
      }
    }
  } else if (t.duration >= 0) {
    made.notes.push_back("not kept: its DURATION, without a time (AT) to start from");
  }
  if (t.back_omits && t.back > 0 && any_omits) {
    return "its back (-N) counts only the days OMIT leaves in, which a datebook line does not";
  }
  if (t.until != 0) {
    give(clause_until);
    clauses.until = t.until;
  }
  if (t.delta > clause_warn_max) {
    return format("its advance warning (+%d) is longer than the %d days a warning holds", t.delta,
                  clause_warn_max);
  }

  const bool full = t.day != 0 && t.month != 0 && t.year != 0;
  RecordLine record = new_record(EntryKind::reminder, 0, 0, 0, text);
  std::vector<RecordLine> rules;  // one reminder for each weekday where it takes several
  const int32_t lone_weekday = only_weekday(t.weekdays);
  const auto undated = [&](RuleForm form, int32_t month, int32_t weekday, int32_t nth,
                           int32_t day) {
    RecordLine r = record;
    r.rule = ReminderRule{};
    r.rule.form = form;
    r.rule.month = static_cast<int8_t>(month);
    r.rule.weekday = static_cast<int8_t>(weekday);
    r.rule.nth = static_cast<int8_t>(nth);
    r.rule.day = static_cast<int8_t>(day);
    rules.push_back(r);
  };
  const auto dated = [&](int32_t jdn, char repeat) {
    const CivilDate date = date_of_jdn(jdn);
    RecordLine r = record;
    r.rule = ReminderRule{};
    r.rule.form = RuleForm::dated;
    r.rule.repeat = repeat;
    r.month = date.month, r.day = date.day, r.year = date.year;
    rules.push_back(r);
  };
  int32_t from = t.from;
  bool until_given = t.until != 0;  // an UNTIL or THROUGH of its own
  if (t.repeat > 0 && !full) return "it repeats (*N) without a full date to start from";
  if (t.from != 0 && full) return "it has a start (FROM) beside its full date";
  if (full) {
    if (is_valid_date(t.year, t.month, t.day) == 0 || t.year < 1) {
      return format("its date %04d-%02d-%02d does not exist", t.year, t.month, t.day);
    }
    int32_t start = julian_day_number(t.year, t.month, t.day);
    if (t.weekdays != 0) start = first_weekday_from(start, t.weekdays);
    start -= t.back;
    if (start < first_clause_jdn) return "its first day is before the year 1";
    if (t.repeat > 0) {
      dated(start, 'D');
      if (t.repeat > 1) {
        if (t.repeat > clause_every_max) return "it repeats less often than every 9999 days";
        give(clause_every);
        clauses.every = t.repeat;
        clauses.every_unit = 'D';
      }
    } else {
      dated(start, ' ');
      if (t.until != 0) {
        clauses.given = static_cast<uint16_t>(clauses.given & ~clause_until);
        if (t.until < start) return "it ends (UNTIL) before its only day";
      }
    }
  } else if (t.weekdays != 0) {
    if (t.year != 0)
      return "it falls on weekdays of one year only, which a datebook line does not hold";
    if (t.day == 0) {
      if (t.back != 0)
        return "it goes back (-N) from every such weekday, which a datebook line does not";
      for (int32_t w = 0; w < 7; ++w) {
        if ((t.weekdays >> w) & 1) undated(RuleForm::weekday, t.month, w, 0, 0);
      }
    } else {
      if (lone_weekday < 0) {
        return "it falls on the first of several weekdays on or after a day, which a datebook "
               "line has no form for";
      }
      if ((t.day - 1) % 7 != 0 || t.day > 22 || t.back % 7 != 0) {
        return format(
            "it falls on the first %s on or after the %d%s%s, which is no nth or last weekday "
            "of a month",
            english_weekday(lone_weekday), t.day, ordinal_suffix(t.day),
            t.back != 0 ? format(", less %d days", t.back).c_str() : "");
      }
      int32_t nth = (t.day - 1) / 7 + 1 - t.back / 7;
      int32_t month = t.month;
      if (nth <= 0) {
        // Back into the month before: its last weeks.
        nth -= 1;
        if (month != 0) month = month == 1 ? 12 : month - 1;
      }
      if (nth < -5) return "it goes back further than the weeks of a month";
      undated(RuleForm::nth_weekday, month, lone_weekday, nth, 0);
    }
  } else if (t.day != 0 && t.month != 0) {
    // Every year on a day; back goes to a day of the same month or the
    // month before.
    int32_t month = t.month, day = t.day - t.back;
    if (t.month == 2 && t.day == 29 && t.back != 0) {
      return "it goes back (-N) from 29 February, which a datebook line does not";
    }
    if (day < 1) {
      month = t.month == 1 ? 12 : t.month - 1;
      if (month == 2) return "it goes back into February, whose length changes";
      day += month_length(2001, month);
      if (day < 1) return "it goes back further than the month before";
    }
    if (!is_record_date(t.month, t.day))
      return format("%d/%d is no day of the year", t.month, t.day);
    if (clauses.given == 0 && t.from == 0) {
      // A day of every year: an event of its own.
      RecordLine event = new_record(EntryKind::event, month, day, 0, text);
      if (t.delta > 0 && t.delta_omits && any_omits) {
        return "its advance warning (+N) counts only the days OMIT leaves in, and its day falls "
               "on different weekdays";
      }
      if (t.delta > 0) {
        clauses.given = clause_warn;
        clauses.warn = static_cast<int16_t>(t.delta);
      }
      BookRecord one;
      std::string why;
      if (!clauses_record(event, clauses, {}, one, why)) return why;
      made.records.push_back(std::move(one));
      return "";
    }
    // With clauses: a reminder of every year, from the first year remind
    // shows (1990), or from its start.
    int32_t year = remind_first_year;
    if (t.from != 0) {
      const CivilDate start = date_of_jdn(t.from);
      year = start.year;
      while (year <= 9999 && (is_valid_date(year, month, day) == 0 ||
                              julian_day_number(year, month, day) < t.from)) {
        ++year;
      }
      if (year > 9999) return "it has no day after its start (FROM)";
      from = 0;  // the date is its start
    } else {
      while (is_valid_date(year, month, day) == 0) ++year;
    }
    dated(julian_day_number(year, month, day), 'Y');
  } else if (t.day != 0 && t.year == 0) {
    if (t.back == 1 && t.day == 1) {
      undated(RuleForm::day_of_month, 0, 0, 0, -1);
    } else if (t.back == 0 || (t.day <= 28 && t.day - t.back >= 1)) {
      undated(RuleForm::day_of_month, 0, 0, 0, t.day - t.back);
      if (t.day - t.back == 29) {
        // remind's manual says the 29th of every month that has one;
        // Debian's remind passes over 29 February.
        made.notes.push_back(
            "ZORV shows it on 29 February in leap years too, which remind (as Debian has it) "
            "passes over");
      }
    } else {
      return "it goes back (-N) from a day of every month into the month before, which a "
             "datebook line does not";
    }
  } else if (t.year != 0 && t.back == 0) {
    // Every day of a year, or of one month of it, or one day of each of
    // its months.
    int32_t first = julian_day_number(t.year, t.month != 0 ? t.month : 1, 1);
    int32_t last = t.month != 0 ? julian_day_number(t.year, t.month, month_length(t.year, t.month))
                                : julian_day_number(t.year, 12, 31);
    if (t.day != 0) {
      first = julian_day_number(t.year, 1, t.day);
      dated(first, 'M');
    } else {
      dated(first, 'D');
    }
    if (t.until == 0 || t.until > last) {
      give(clause_until);
      clauses.until = last;
      until_given = false;  // the date's own end, which a move may pass
    }
  } else if (t.month != 0) {
    return "it falls on every day of a month, every year, which a datebook line has no form for";
  } else if (t.back == 0) {
    return "it has no date: remind shows it every day, which a datebook line has no form for";
  } else {
    return "it goes back (-N) from no date";
  }

  if (from != 0) {
    give(clause_from);
    clauses.from = from;
  }
  for (RecordLine& rule : rules) {
    Clauses these = clauses;
    if (t.delta > 0) {
      int32_t warn = t.delta;
      if (t.delta_omits && any_omits) {
        // Counted in the days not left out: the same days before each time
        // only where its weekday is always the same, and OMIT names no date.
        int32_t fixed = -1;
        if (rule.rule.form == RuleForm::weekday || rule.rule.form == RuleForm::nth_weekday) {
          fixed = rule.rule.weekday;
        } else if (rule.rule.form == RuleForm::dated &&
                   (rule.rule.repeat == ' ' ||
                    (rule.rule.repeat == 'D' && clauses.has(clause_every) &&
                     clauses.every % 7 == 0))) {
          fixed = weekday(rule.year, rule.month, rule.day);
        }
        if (count_dates || fixed < 0 || ((omits >> fixed) & 1) != 0) {
          return "its advance warning (+N) counts only the days OMIT leaves in, and the days "
                 "before each time are not the same";
        }
        warn = working_warning(fixed, t.delta, omits);
        if (warn > clause_warn_max) return "its advance warning is longer than a warning holds";
      }
      these.given = static_cast<uint16_t>(these.given | clause_warn);
      these.warn = static_cast<int16_t>(warn);
    }
    // remind holds FROM and UNTIL to the day a time is moved to, a
    // datebook to the day of its rule: the ends move so that the same
    // times fall within them. (The end of a month or a year that the date
    // itself names is no such end: there remind shows a day moved past it.)
    if (these.weekend == WeekendMove::before || these.weekend == WeekendMove::after) {
      const auto moved = [&](int32_t day) {
        const int32_t w = (day + 1) % 7;  // 0 = Sunday
        if (w != 0 && w != 6) return day;
        if (these.weekend == WeekendMove::before) return day - (w == 6 ? 1 : 2);
        return day + (w == 6 ? 2 : 1);
      };
      const auto gives = [&](int32_t day) { return rule_gives(rule, these, day); };
      if (these.has(clause_from)) {
        int32_t from_day = these.from;
        for (int32_t day = these.from - 2; day <= these.from + 2; ++day) {
          if (!gives(day)) continue;
          if (day < these.from && moved(day) >= these.from) from_day = std::min(from_day, day);
          if (day >= these.from && moved(day) < these.from) from_day = std::max(from_day, day + 1);
        }
        these.from = from_day;
      }
      if (until_given) {
        int32_t until_day = these.until;
        for (int32_t day = these.until + 2; day >= these.until - 2; --day) {
          if (!gives(day)) continue;
          if (day <= these.until && moved(day) > these.until) {
            until_day = std::min(until_day, day - 1);
          }
          if (day > these.until && moved(day) <= these.until) {
            until_day = std::max(until_day, day);
          }
        }
        these.until = until_day;
      }
    }
    // Where remind's announcements part from ZORV's, a word says so.
    if (these.has(clause_warn) && until_given) {
      made.notes.push_back(
          "remind also announces, up to its end (UNTIL), a time after it; ZORV announces only "
          "the times up to its end");
    }
    if (these.has(clause_warn) && these.weekend == WeekendMove::before) {
      made.notes.push_back(
          "on a day whose own time remind moved to an earlier day (BEFORE), it does not "
          "announce the next one; ZORV does");
    }
    if (clause_misfit(rule, these) == ClauseMisfit::start_not_on) {
      return "its date is not among its weekdays";
    }
    // A series that has ended, or a day that has passed.
    if (script.options.today_year != 0) {
      const int32_t today = julian_day_number(script.options.today_year, script.options.today_month,
                                              script.options.today_day);
      if (rule.rule.form == RuleForm::dated && rule.rule.repeat == ' ' &&
          julian_day_number(rule.year, rule.month, rule.day) < today) {
        return "it happened once, on " +
               iso_date(julian_day_number(rule.year, rule.month, rule.day)) + ", which has passed";
      }
      if (these.has(clause_until) && these.until < today) {
        return "the series ended on " + iso_date(these.until) + " (UNTIL)";
      }
    }
    BookRecord one;
    std::string why;
    if (!clauses_record(rule, these, {}, one, why)) return why;
    made.records.push_back(std::move(one));
  }
  return "";
}

void read_script(const std::string& bytes, const std::string& input, const std::string& folder,
                 Script& script);

// Reads a file a script includes (a folder: its *.rem files in name order).
void include_file(const std::string& path, const std::string& input, size_t line, Script& script) {
  const auto skip = [&](const std::string& why) {
    script.imported.skipped.push_back(Skipped{input, line, why});
  };
  if (path == "-") return skip("it includes standard input, which import does not read here");
  if (!script.options.read_includes) return skip("it includes a file, which is not read here");
  if (script.depth >= include_depth_max) {
    return skip(format("it includes files more than %d deep", include_depth_max));
  }
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rem") == 0 && name[0] != '.') {
          names.push_back(name);
        }
      }
      closedir(dir);
    } else {
      return skip("it includes " + printable(path) + ", which cannot be read");
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) include_file(path + "/" + name, input, line, script);
    return;
  }
  std::string bytes;
  if (const Outcome read = read_included(path, bytes); !read.is_ok()) {
    return skip("it includes a file that cannot be read: " + read.message);
  }
  ++script.depth;
  read_script(bytes, path, folder_of(path), script);
  --script.depth;
}

// The days of an OMIT line: weekdays, or a date, or a month (every day of
// it), or a range of them with THROUGH. Returns the words read.
size_t read_omit(const std::vector<Word>& words, Script& script) {
  size_t i = 1;
  int32_t from_month = 0, from_day = 0;
  bool through = false;
  while (i < words.size()) {
    const std::string_view w = words[i].text;
    if (const int32_t wd = weekday_of_prefix(w); wd >= 0) {
      script.omits.weekdays = static_cast<uint8_t>(script.omits.weekdays | (1 << wd));
      ++i;
      continue;
    }
    if (is_word(w, "THROUGH")) {
      through = true;
      ++i;
      continue;
    }
    // A date: a short one, or day, month and year words in any order.
    int32_t year = 0, month = 0, day = 0, minute = -1;
    size_t k = i;
    if (short_date(w, year, month, day, minute)) {
      ++k;
    } else {
      for (; k < words.size(); ++k) {
        const std::string_view part = words[k].text;
        if (const int32_t m = month_of_prefix(part); m != 0 && month == 0) {
          month = m;
        } else if (const int32_t n = number_word(part); n >= 1 && n <= 31 && day == 0) {
          day = n;
        } else if (n > 31 && year == 0) {
          year = n;
        } else {
          break;
        }
      }
    }
    if (k == i) break;  // MSG, a delta, or what is not a day
    i = k;
    if (month == 0 || (day != 0 && !is_record_date(month, day))) {
      script.omits.unread = true;
      continue;
    }
    const int32_t last_day = day != 0 ? day : (month == 2 ? 29 : month_length(2001, month));
    const int32_t first_day = day != 0 ? day : 1;
    if (through && from_month != 0) {
      // From the day after the first date up to this one, across the new
      // year if it must.
      int32_t m = from_month, d = from_day;
      for (int guard = 0; guard < 366 && !(m == month && d == last_day); ++guard) {
        if (++d > (m == 2 ? 29 : month_length(2001, m))) {
          d = 1;
          m = m % 12 + 1;
        }
        script.omits.add(m, d);
      }
      through = false;
    } else {
      for (int32_t d = first_day; d <= last_day; ++d) {
        script.omits.add(month, d);
      }
    }
    from_month = month;
    from_day = last_day;
  }
  return i;
}

void read_script(const std::string& bytes, const std::string& input, const std::string& folder,
                 Script& script) {
  int if_depth = 0;  // REM lines inside IF ... ENDIF are skipped
  for (const ScriptLine& script_line : script_lines(bytes)) {
    const std::string& line = script_line.text;
    const std::vector<Word> words = words_of(line);
    if (words.empty() || words[0].text[0] == '#' || words[0].text[0] == ';') continue;
    const auto skip = [&](const std::string& why) {
      script.imported.skipped.push_back(Skipped{input, script_line.number, why});
    };
    const std::string command = ascii_upper(words[0].text);
    if (command == "IF" || command == "IFTRIG") {
      ++if_depth;
      skip("it is a condition (" + command +
           "): the lines up to its ENDIF are skipped, whose days a datebook line cannot make "
           "depend on it");
      continue;
    }
    if (command == "ENDIF") {
      if (if_depth > 0) --if_depth;
      continue;
    }
    if (command == "ELSE") continue;
    // An OMIT not read leaves days out that no one here knows: the moves
    // and counts of days below it are skipped, not guessed.
    const bool unread_omit = command == "OMIT" || command == "ADDOMIT";
    if (if_depth > 0) {
      if (unread_omit) script.omits.unread = true;
      skip("it stands inside IF ... ENDIF");
      continue;
    }
    // An expression in square brackets is worked out by remind on every
    // day; the one that names the file's own folder is a path.
    std::string text = line;
    for (size_t at; (at = text.find("[filedir()]")) != std::string::npos;) {
      text.replace(at, 11, folder);
    }
    if (text.find('[') != std::string::npos) {
      if (unread_omit) script.omits.unread = true;
      skip("it holds an expression ([...]), which remind works out and a datebook line cannot");
      continue;
    }
    const std::vector<Word> line_words = words_of(text);
    if (command == "INCLUDE" || command == "DO") {
      if (line_words.size() < 2) {
        skip("it includes no file");
        continue;
      }
      std::string path(std::string_view(text).substr(line_words[1].at));
      while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
      if (command == "DO" && path[0] != '/' && folder != ".") path = folder + "/" + path;
      include_file(path, input, script_line.number, script);
      continue;
    }
    size_t first_word = 0;
    if (command == "OMIT") {
      // An OMIT with a message is also a REM of its day.
      const size_t read = read_omit(line_words, script);
      if (read >= line_words.size()) continue;
      first_word = 1;
    }
    if (command == "CLEAR-OMIT-CONTEXT") {
      script.omits = Omits{};
      continue;
    }
    if (command == "PUSH-OMIT-CONTEXT") {
      if (script.pushed.size() >= omit_contexts_max) {
        skip(format("it pushes the OMIT context more than %zu deep", omit_contexts_max));
      } else {
        script.pushed.push_back(script.omits);
      }
      continue;
    }
    if (command == "POP-OMIT-CONTEXT") {
      if (!script.pushed.empty()) {
        script.omits = script.pushed.back();
        script.pushed.pop_back();
      }
      continue;
    }
    static const char* const others[] = {
        "SET",     "FSET",       "UNSET",    "BANNER",   "RUN",        "ERRMSG",    "EXIT",
        "FLUSH",   "DEBUG",      "DUMPVARS", "PRESERVE", "INCLUDECMD", "TRANSLATE", "EXPR",
        "FRENAME", "SYSINCLUDE", "MSG",      "MSF",      "CAL",        "SATISFY"};
    bool other = false;
    for (const char* name : others) other = other || command == name;
    if (other) {
      skip("it is " + command +
           ", which sets up remind rather than a day; a datebook has no "
           "form for it");
      continue;
    }
    Trigger trigger;
    std::string type, body;
    std::string why = read_trigger(text, line_words, first_word, trigger, type, body);
    // A coloured entry of remind's calendars is a message of its own: its
    // text after the colour.
    if (why.empty() && type == "SPECIAL") {
      const std::vector<Word> special = words_of(body);
      if (special.size() >= 5 &&
          (is_word(special[0].text, "COLOR") || is_word(special[0].text, "COLOUR")) &&
          number_word(special[1].text) >= 0 && number_word(special[2].text) >= 0 &&
          number_word(special[3].text) >= 0) {
        type = "MSG";
        body = body.substr(special[4].at);
      }
    }
    if (why.empty() && type != "MSG" && type != "MSF" && type != "CAL") {
      why = type == "RUN" ? "it runs a command (RUN), which a datebook line does not"
            : type == "SATISFY"
                ? "its day is an expression to satisfy (SATISFY), which a datebook line cannot hold"
                : "it draws on remind's printed calendars (" + type + "), and shows no text";
    }
    const std::string message = why.empty() ? plain_message(body) : std::string();
    if (why.empty() && message.empty()) why = "its message is empty";
    Made made;
    if (why.empty()) why = convert(trigger, message, script, made);
    if (!why.empty()) {
      skip(why + (message.empty() ? "" : " (" + message + ")"));
      continue;
    }
    for (const std::string& note : trigger.not_kept) made.notes.push_back("not kept: " + note);
    std::sort(made.notes.begin(), made.notes.end());
    made.notes.erase(std::unique(made.notes.begin(), made.notes.end()), made.notes.end());
    for (const std::string& note : made.notes) {
      script.imported.notes.push_back(
          Skipped{input, script_line.number, note + " (" + message + ")"});
    }
    for (BookRecord& record : made.records) script.imported.records.push_back(std::move(record));
  }
}

}  // namespace

void import_remind(const std::string& bytes, const std::string& input, const ImportOptions& options,
                   Imported& imported) {
  Script script{options, imported, {}, {}, 0};
  read_script(bytes, input, options.folder, script);
}

}  // namespace zorv
