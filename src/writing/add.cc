#include "writing/add.h"

#include <algorithm>
#include <cstring>

#include "book/dates.h"
#include "book/diagnostics.h"
#include "book/encoding.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "date/names.h"
#include "datebook/reader.h"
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
  WrittenDate date;
  return read_iso_date(word, date, true) ||
         (word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9');
}

// The forms a reminder's day is written in, for a message.
const char* const reminder_forms =
    "write one of: 2027-03-14; every week from 2026-01-06; every 2 weeks from 2026-01-06; "
    "every month from 2026-01-15; second Sunday of May (first to fifth, last, second-to-last); "
    "last Friday of every month; every Monday; every Sunday of December; day 1 of every month; "
    "last day of every month; Easter, Easter+49, Easter-2";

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
  if (!word.empty()) words.push_back(ascii_lower(word));
  return words;
}

// "first" to "fifth" and "1st" to "5th" as 1 to 5, "last" as -1,
// "second-to-last" to "fifth-to-last" as -2 to -5; 0 for anything else.
int32_t ordinal_of(const std::string& word) {
  static const char* const words[6] = {"", "first", "second", "third", "fourth", "fifth"};
  static const char* const numbers[6] = {"", "1st", "2nd", "3rd", "4th", "5th"};
  if (word == "last") return -1;
  const std::string suffix = "-to-last";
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

Outcome parse_reminder_day(const std::string& when, RecordLine& record) {
  const std::vector<std::string> w = words_of(when);
  const std::string refused = "'" + when + "' is not a reminder's day: " + reminder_forms;
  ReminderRule rule{};
  record.month = record.day = record.year = 0;
  const auto dated = [&](const std::string& text, char repeat) {
    WrittenDate date;
    if (const Outcome problem = parse_record_date(text, date); !problem.is_ok()) {
      return problem.message;
    }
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
  std::string problem = refused;
  if (w.size() == 1 && w[0].compare(0, 6, "easter") == 0) {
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
             (w[1] == "week" || w[1] == "month")) {
    problem = dated(w[3], w[1] == "week" ? 'W' : 'M');
  } else if (w.size() == 5 && w[0] == "every" && w[1] == "2" && w[2] == "weeks" && w[3] == "from") {
    problem = dated(w[4], 'F');
  } else if (w.size() >= 2 && w[0] == "every" && weekday_of_name(w[1]) >= 0 &&
             (w.size() == 2 || (w.size() == 4 && w[2] == "of" && month_of_name(w[3]) != 0))) {
    rule.form = RuleForm::weekday;
    rule.weekday = static_cast<int8_t>(weekday_of_name(w[1]));
    rule.month = static_cast<int8_t>(w.size() == 4 ? month_of_name(w[3]) : 0);
    problem = "";
  } else if (w.size() == 5 && w[0] == "day" && w[2] == "of" && w[3] == "every" && w[4] == "month" &&
             w[1].size() <= 2 && std::all_of(w[1].begin(), w[1].end(), is_ascii_digit)) {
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
    rule.day = -1;
    problem = "";
  } else if ((w.size() == 4 || w.size() == 5) && w[2] == "of" && ordinal_of(w[0]) != 0 &&
             weekday_of_name(w[1]) >= 0) {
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

Outcome check_add_text(const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos)
    return Outcome::refusal("give the text of the line");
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
  if (const Invisible invisible = find_invisible(text); invisible.length != 0) {
    return Outcome::refusal(
        format("the text holds %s %s, which is not seen but changes how the line reads, at "
               "column %zu of the line: leave it out",
               code_point_text(invisible.code_point).c_str(), invisible.name,
               text_offset + 1 + invisible.offset));
  }
  if (text.size() > record_text_max) {
    return Outcome::refusal(
        format("the text is %zu bytes; ZORV shows at most %zu", text.size(), record_text_max));
  }
  return Outcome::done();
}

Outcome parse_add(const std::vector<std::string>& words, AddRequest& request) {
  request = AddRequest{};
  std::vector<std::string> rest;  // the words that are not options, in order
  bool hide_year = false, options_over = false, into_given = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_over || word.size() < 2 || word[0] != '-' || is_date_word(word)) {
      rest.push_back(word);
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
  } else if (kind == "birthday" || kind == "event") {
    if (rest.size() < 2)
      return Outcome::refusal("give the date of the " + kind + ": YYYY-MM-DD or --MM-DD");
    if (hide_year && kind == "event") return Outcome::refusal("--hide-year is for birthdays");
    WrittenDate date;
    if (Outcome problem = parse_record_date(rest[1], date); !problem.is_ok()) return problem;
    request.record = new_record(kind == "birthday" ? EntryKind::birthday : EntryKind::event,
                                date.month, date.day, date.year, "");
    request.record.hide_year = hide_year;
    text_from = 2;
  } else if (kind == "reminder") {
    if (hide_year) return Outcome::refusal("--hide-year is for birthdays");
    if (rest.size() < 2) {
      return Outcome::refusal(std::string("give the day of the reminder, as one argument: ") +
                              reminder_forms);
    }
    request.record = new_record(EntryKind::reminder, 0, 0, 0, "");
    if (Outcome problem = parse_reminder_day(rest[1], request.record); !problem.is_ok()) {
      return problem;
    }
    text_from = 2;
  } else {
    return Outcome::refusal("no such kind of line: " + kind +
                            " (birthday, event, reminder or message)");
  }
  std::string text;
  for (size_t i = text_from; i < rest.size(); ++i) text += (i > text_from ? " " : "") + rest[i];
  if (Outcome problem = check_add_text(text); !problem.is_ok()) return problem;
  char line[record_line_max + 1];
  if (request.message) {
    request.text = text;
    write_message_line(text.data(), text.size(), line, sizeof line);
  } else {
    set_record_text(request.record, text.data(), text.size());
    write_record_line(request.record, line, sizeof line);
  }
  request.line = line;
  if (request.line.empty()) return Outcome::refusal("the line cannot be written");
  return Outcome::done();
}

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
    PieceVisitor reader([&](const char* piece, size_t length, Place) {
      RecordLine there;
      if (request.message) {
        const char* text;
        const size_t text_length = message_text(piece, length, text);
        std::string_view found(text, text_length);
        if (!found.empty() && found.back() == '\n') found.remove_suffix(1);
        already_there = line_kind(piece[0]) == EntryKind::message && found == message;
      } else if (read_record_line(piece, length, there)) {
        already_there = same_record(there, record);
      }
      return !already_there;
    });
    read_pieces(old_bytes.data(), old_bytes.size(), reader);
    bytes = already_there ? old_bytes : with_lines_added(old_bytes, {line});
    return Outcome::done();
  });
}

}  // namespace zorv
