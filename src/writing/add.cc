#include "writing/add.h"

#include <cstring>

#include "book/diagnostics.h"
#include "book/names.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "date/gregorian.h"
#include "datebook/reader.h"
#include "platform/ascii.h"
#include "platform/utf8.h"

namespace zorv {

namespace {

// YYYY-MM-DD (a year B.C. as -YYY-MM-DD) or --MM-DD, as vCard writes a date
// without a year. Returns "" and fills year (0 for none), month and day.
std::string parse_date(const std::string& text, int32_t& year, int32_t& month, int32_t& day) {
  const auto digits = [&text](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (!is_ascii_digit(text[i])) return false;
    }
    return from < to;
  };
  const std::string shown = "'" + text + "'";
  size_t month_at;
  if (text.size() == 7 && text.compare(0, 2, "--") == 0 && text[4] == '-') {
    year = 0;
    month_at = 2;
  } else {
    const size_t dash = text.find('-', text[0] == '-' ? 1 : 0);
    if (dash == std::string::npos || text.size() != dash + 6 || text[dash + 3] != '-' ||
        !digits(text[0] == '-' ? 1 : 0, dash)) {
      return shown + " is not a date: write it YYYY-MM-DD, or --MM-DD without a year";
    }
    if (dash - (text[0] == '-' ? 1 : 0) > 4) {
      return "the year of " + shown + " does not fit the four columns of a record";
    }
    year = field_to_int(text.data(), dash);
    if (year == 0) return "there is no year 0 (1 B.C. is -001)";
    if (year < record_year_min || year > record_year_max) {
      return "the year of " + shown + " does not fit the four columns of a record";
    }
    month_at = dash + 1;
  }
  if (!digits(month_at, month_at + 2) || !digits(month_at + 3, month_at + 5)) {
    return shown + " is not a date: write it YYYY-MM-DD, or --MM-DD without a year";
  }
  month = field_to_int(text.data() + month_at, 2);
  day = field_to_int(text.data() + month_at + 3, 2);
  const bool exists = year == 0 ? is_record_date(month, day) : is_valid_date(year, month, day) != 0;
  if (!exists) {
    if (month < 1 || month > 12) return format("there is no month %02d", month);
    if (year != 0 && month == 2 && day == 29) {
      return format("%d is not a leap year: it has no 29 February", year);
    }
    return format("%s has no day %d", english_month(month), day);
  }
  return "";
}

}  // namespace

std::string add_text_problem(const std::string& text) {
  if (text.empty()) return "give the text of the line";
  if (!is_utf8(text.data(), text.size())) return "the text is not UTF-8";
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_character_length(text.data() + i, text.size() - i);
    const std::string_view character(text.data() + i, n);
    if (character == "\n" || character == "\r") {
      return "the text holds a line break; a line is one line";
    }
    if (is_control_character(character)) return "the text holds a control character";
    i += n;
  }
  if (text.size() > record_text_max) {
    return format("the text is %zu bytes; ZORV shows at most %zu", text.size(), record_text_max);
  }
  return "";
}

std::string parse_add(const std::vector<std::string>& words, AddRequest& request) {
  request = AddRequest{};
  std::vector<std::string> rest;
  bool hide_year = false, options_over = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool at_date = rest.size() == 1 && (rest[0] == "birthday" || rest[0] == "event");
    if (options_over || at_date || word.empty() || word[0] != '-' || word == "-") {
      rest.push_back(word);
    } else if (word == "--") {
      options_over = true;
    } else if (word == "--into") {
      if (i + 1 == words.size()) return "--into needs the datebook file";
      request.into = words[++i];
    } else if (word.compare(0, 7, "--into=") == 0) {
      request.into = word.substr(7);
    } else if (word == "--hide-year") {
      hide_year = true;
    } else {
      return "no such option: " + word;
    }
  }
  if (request.into.empty()) return "give the datebook to add to with --into FILE";
  if (rest.empty()) return "say what to add: birthday, event or message";
  const std::string& kind = rest[0];
  size_t text_from = 1;
  if (kind == "message") {
    request.message = true;
    if (hide_year) return "--hide-year is for birthdays";
  } else if (kind == "birthday" || kind == "event") {
    if (rest.size() < 2) return "give the date of the " + kind + ": YYYY-MM-DD or --MM-DD";
    if (hide_year && kind == "event") return "--hide-year is for birthdays";
    int32_t year = 0, month = 0, day = 0;
    if (const std::string problem = parse_date(rest[1], year, month, day); !problem.empty()) {
      return problem;
    }
    request.record = new_record(kind == "birthday" ? EntryKind::birthday : EntryKind::event, month,
                                day, year, "");
    request.record.hide_year = hide_year;
    text_from = 2;
  } else {
    return "no such kind of line: " + kind + " (birthday, event or message)";
  }
  std::string text;
  for (size_t i = text_from; i < rest.size(); ++i) text += (i > text_from ? " " : "") + rest[i];
  if (const std::string problem = add_text_problem(text); !problem.empty()) return problem;
  char line[record_line_max + 1];
  if (request.message) {
    request.text = text;
    write_message_line(text.data(), text.size(), line, sizeof line);
  } else {
    set_record_text(request.record, text.data(), text.size());
    write_record_line(request.record, line, sizeof line);
  }
  request.line = line;
  if (request.line.empty()) return "the line cannot be written";
  return "";
}

WriteResult add_line(const AddRequest& request, bool& already_there) {
  already_there = false;
  if (!request.message) {
    if (const std::string problem = target_record_problem(request.into, request.record);
        !problem.empty()) {
      return WriteResult{WriteResult::refused, problem};
    }
  }
  const Change add = [&](const std::string& old_bytes, std::string& bytes, std::string&) {
    PieceVisitor reader([&](const char* piece, size_t length, Place) {
      RecordLine record;
      if (request.message) {
        const char* text;
        const size_t text_length = message_text(piece, length, text);
        std::string_view message(text, text_length);
        if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
        already_there =
            already_there || (line_kind(piece[0]) == EntryKind::message && message == request.text);
      } else if (read_record_line(piece, length, record)) {
        already_there = already_there || same_record(record, request.record);
      }
      return !already_there;
    });
    read_pieces(old_bytes.data(), old_bytes.size(), reader);
    bytes = old_bytes;
    if (already_there) return WriteResult::written;  // the same bytes: nothing is written
    const std::string line_end = old_bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    if (!bytes.empty() && bytes.back() != '\n') bytes += line_end;
    bytes += request.line + line_end;
    return WriteResult::written;
  };
  return change_datebook(request.into, add);
}

}  // namespace zorv
