#include "exchange/import.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "book/record_lines.h"
#include "book/text.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "platform/ascii.h"
#include "platform/lines.h"
#include "platform/utf8.h"

namespace zorv {

namespace {

// The first line that is not blank, in upper case and trimmed.
std::string first_line(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string first;
  for_each_line(bytes, [&first](std::string_view line, size_t) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return true;
    const size_t end = line.find_last_not_of(" \t\r");
    first = ascii_upper(line.substr(start, end - start + 1));
    return false;
  });
  return first;
}

// A character a record's text leaves out: a control character (C0, DEL,
// C1), and one that is there without being seen (invisible_character_name():
// the bidirectional controls, which would turn ZORV's line around, the
// zero-width spaces, the line and paragraph separators). NUL ends the text
// anyway.
bool is_left_out(std::string_view c) {
  return is_control_character(c) || (c.size() > 1 && invisible_character_name(code_point(c)));
}

}  // namespace

bool date_exists(int32_t year, int32_t month, int32_t day) {
  return year == 0 ? is_record_date(month, day) : is_valid_date(year, month, day) != 0;
}

std::string record_text(const std::string& text) {
  // One name written with a combining mark and once precomposed is one
  // record.
  std::string composed = utf8_or_windows_1252(text);
  if (utf8proc_uint8_t* nfc =
          utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(composed.c_str()))) {
    composed = reinterpret_cast<const char*>(nfc);
    free(nfc);
  }
  std::string clean;
  for (size_t i = 0; i < composed.size();) {
    size_t n = utf8_character_length(composed.data() + i, composed.size() - i);
    if (n == 0) n = 1;
    const std::string_view c(composed.data() + i, n);
    i += n;
    if (c == "\n" || c == "\r" || c == "\t") {
      clean += ' ';
    } else if (!is_left_out(c)) {
      clean += c;
    }
  }
  const size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
  if (clean.size() > record_text_max) {
    clean.resize(character_boundary(clean.data(), clean.size(), record_text_max));
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  }
  return clean;
}

std::vector<BookRecord> sorted_unique(std::vector<BookRecord> records) {
  const auto key = [](const BookRecord& r) {
    return std::make_tuple(r.month, r.day, text_of(r), r.kind);
  };
  std::stable_sort(records.begin(), records.end(),
                   [&key](const BookRecord& a, const BookRecord& b) { return key(a) < key(b); });
  // Equal records need not stand together: the same text and day with
  // other rules or clauses may lie between them. Kept in place.
  size_t kept = 0;
  size_t run = 0;  // where the kept records of the last month, day and text start
  for (size_t i = 0; i < records.size(); ++i) {
    if (kept > 0 && key(records[kept - 1]) != key(records[i])) run = kept;
    bool seen = false;
    for (size_t k = run; k < kept && !seen; ++k) seen = same_book_record(records[k], records[i]);
    if (seen) continue;
    if (kept != i) records[kept] = std::move(records[i]);
    ++kept;
  }
  records.resize(kept);
  return records;
}

InputFormat what_text_file_is(const std::string& bytes) {
  static const char* const remind_commands[] = {"REM",
                                                "OMIT",
                                                "SET",
                                                "FSET",
                                                "INCLUDE",
                                                "DO",
                                                "BANNER",
                                                "PUSH-OMIT-CONTEXT",
                                                "POP-OMIT-CONTEXT",
                                                "CLEAR-OMIT-CONTEXT",
                                                "IF",
                                                "IFTRIG",
                                                "MSG",
                                                "PRESERVE",
                                                "SYSINCLUDE"};
  InputFormat kind = InputFormat::detect;
  std::string_view view(bytes);
  if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
  for_each_line(view, [&kind](std::string_view line, size_t) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // calendar's: a date, then a tab; its settings; an #include of its files.
    if (line.rfind("#include", 0) == 0 || line.rfind("LANG=", 0) == 0 ||
        line.rfind("CALENDAR=", 0) == 0) {
      kind = InputFormat::calendar;
      return false;
    }
    const size_t tab = line.find('\t');
    if (tab != std::string_view::npos && tab > 0) {
      const std::string_view date = line.substr(0, tab);
      const bool dated = is_ascii_digit(date[0]) || date[0] == '*' ||
                         month_of_name(date.substr(0, 3)) != 0 ||
                         weekday_of_name(date.substr(0, 3)) >= 0 ||
                         contains_ignoring_case(date.substr(0, 6), "easter");
      if (dated && date.find(' ') == date.rfind(' ') && date.size() <= 16) {
        kind = InputFormat::calendar;
        return false;
      }
    }
    // remind's: a line that starts with one of its commands.
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return true;
    const size_t end = line.find_first_of(" \t", start);
    const std::string word =
        ascii_upper(line.substr(start, end == std::string_view::npos ? end : end - start));
    for (const char* command : remind_commands) {
      if (word == command) {
        kind = InputFormat::remind;
        return false;
      }
    }
    return true;
  });
  return kind;
}

Imported import_bytes(const std::string& bytes, const std::string& input,
                      const ImportOptions& options) {
  Imported imported;
  InputFormat kind = options.from;
  if (kind == InputFormat::detect) {
    const std::string first = first_line(bytes);
    kind = first == "BEGIN:VCARD"       ? InputFormat::vcard
           : first == "BEGIN:VCALENDAR" ? InputFormat::icalendar
                                        : what_text_file_is(bytes);
  }
  switch (kind) {
    case InputFormat::vcard: import_vcards(bytes, input, imported); break;
    case InputFormat::icalendar: import_icalendar(bytes, input, options, imported); break;
    case InputFormat::remind: import_remind(bytes, input, options, imported); break;
    case InputFormat::calendar: import_calendar(bytes, input, options, imported); break;
    case InputFormat::detect:
      imported.outcome = Outcome::failure(
          input +
          " is none of the files import reads: vCards (BEGIN:VCARD), iCalendar (BEGIN:VCALENDAR), "
          "remind's (REM lines) or calendar's (a date and a tab); --from names its kind");
      break;
  }
  return imported;
}

}  // namespace zorv
