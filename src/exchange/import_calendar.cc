// BSD calendar's files as records: each dated line whose day a datebook
// line holds, and why each of the others is skipped. calendar hands its
// file to the C preprocessor first; what of that its files use is done
// here: comments, #include, #define of names and #ifdef.
#include <sys/stat.h>

#include <map>

#include "book/diagnostics.h"
#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "date/names.h"
#include "exchange/import.h"
#include "exchange/import_text.h"
#include "platform/ascii.h"

namespace zorv {

namespace {

constexpr int include_depth_max = 200;  // as deep as the preprocessor nests them

// Where calendar's own files are, which a user's file includes by name.
const char* const system_folders[] = {"/etc/calendar", "/usr/share/calendar"};

bool is_file(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool is_name_character(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

struct Source {
  const ImportOptions& options;
  Imported& imported;
  std::map<std::string, std::string> macros;
  int depth = 0;
  // The names Easter and Orthodox Easter are also written as (Easter=).
  std::string easter_name = "easter", paskha_name = "paskha";
};

// The state of a file as the preprocessor reads it.
struct FileState {
  bool in_comment = false;
  std::vector<bool> taken;  // for each open #if: whether its lines are read
  bool julian = false;      // under CALENDAR=Julian
  // The last entry, which a line starting with a tab adds to.
  long entry = -1;          // its record in imported.records, or -1
  bool entry_open = false;  // a line that starts with a tab belongs to it
  bool overlong = false;    // the last line's names stood for more than a line holds
};

// The longest line the names of #define make of a line: far more than any
// entry, and bounded, however often a long one is named.
constexpr size_t expanded_line_max = size_t{1} << 16;

// A line without its comments, the names it defines replaced: the
// preprocessor's reading of it in its traditional form, where a quote
// opens a literal up to the next one or the end of the line.
std::string preprocess(std::string_view line, FileState& state, const Source& source) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (state.in_comment) {
      if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
        state.in_comment = false;
        ++i;
      }
      continue;
    }
    if (quote != 0) {
      out += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
      state.in_comment = true;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
      continue;
    }
    if (is_name_character(c) && !is_ascii_digit(c) &&
        (out.empty() || !is_name_character(out.back()))) {
      size_t end = i;
      while (end < line.size() && is_name_character(line[end])) ++end;
      const std::string name(line.substr(i, end - i));
      const auto macro = source.macros.find(name);
      out += macro != source.macros.end() ? macro->second : name;
      // Names that stand for long texts, again and again, make no line.
      if (out.size() > expanded_line_max) {
        state.overlong = true;
        return std::string();
      }
      i = end - 1;
      continue;
    }
    out += c;
  }
  return out;
}

// The day of a calendar date as a record or a reminder: "" with it made,
// or why not.
struct DateParts {
  int32_t month = 0;  // 0 for every month (*)
  int32_t day = 0;    // 0 for none
  int32_t weekday = -1;
  int32_t nth = 0;  // with a weekday: +1 to +5, -1 to -5; 0 for every such weekday
  bool easter = false;
  int32_t offset = 0;
};

// "+2", "-1", "First" ... "Fifth", "Last": an ordinal after a weekday.
bool weekday_ordinal(std::string_view rest, int32_t& nth) {
  static const char* const words[] = {"first", "second", "third", "fourth", "fifth"};
  for (int32_t k = 0; k < 5; ++k) {
    if (equal_ignoring_case(rest, words[k])) {
      nth = k + 1;
      return true;
    }
  }
  if (equal_ignoring_case(rest, "last")) {
    nth = -1;
    return true;
  }
  if (rest.size() == 2 && (rest[0] == '+' || rest[0] == '-') && rest[1] >= '1' &&
      rest[1] <= (rest[0] == '+' ? '5' : '4')) {
    nth = (rest[0] == '+' ? 1 : -1) * (rest[1] - '0');
    return true;
  }
  return false;
}

// A weekday, perhaps with its ordinal: "Thursday", "Sun+2", "MonLast".
bool weekday_part(std::string_view word, DateParts& parts) {
  for (size_t n = word.size(); n >= 3; --n) {
    const int32_t w = weekday_of_prefix(word.substr(0, n));
    if (w < 0) continue;
    int32_t nth = 0;
    if (n < word.size() && !weekday_ordinal(word.substr(n), nth)) continue;
    parts.weekday = w;
    parts.nth = nth;
    return true;
  }
  return false;
}

// A month: a number 1 to 12, a name or its first letters (perhaps with a
// stop, "Jun."), or "*" for every month; -1 for none.
int32_t month_part(std::string_view word) {
  if (word == "*") return 0;
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  if (const int32_t n = number_word(word); n >= 1 && n <= 12) return n;
  const int32_t m = month_of_prefix(word);
  return m != 0 ? m : -1;
}

// calendar's fifth weekday of a month that has four is the first of the
// next month, which no datebook line gives.
std::string fifth_weekday(const DateParts& parts) {
  if (parts.nth != 5) return "";
  return "it is a fifth weekday, which calendar shows on the first such weekday of the next "
         "month when a month has four";
}

std::string read_date(std::string_view text, const Source& source, DateParts& parts) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // A star after a date marks one that moves from year to year; a star
  // alone is every month. After a month alone, calendar shows the line on
  // no day.
  bool starred = false;
  if (text.size() > 1 && text.back() == '*' && text[text.size() - 2] != ' ' &&
      text[text.size() - 2] != '/') {
    text.remove_suffix(1);
    starred = true;
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Easter, Orthodox Easter, and days after or before them.
  const auto easter_of = [&text](const std::string& name, int32_t& offset) {
    if (text.size() < name.size() || !equal_ignoring_case(text.substr(0, name.size()), name)) {
      return false;
    }
    const std::string_view rest = text.substr(name.size());
    if (rest.empty()) {
      offset = 0;
      return true;
    }
    if (rest[0] != '+' && rest[0] != '-') return false;
    const int32_t n = number_word(rest.substr(1));
    if (n < 0) return false;
    offset = rest[0] == '+' ? n : -n;
    return true;
  };
  int32_t offset = 0;
  if (easter_of(source.paskha_name, offset) || easter_of("paskha", offset)) {
    return "it is a day of Orthodox Easter (Paskha), which a datebook line has no form for";
  }
  if (easter_of(source.easter_name, offset) || easter_of("easter", offset)) {
    if (offset < -365 || offset > 365) return "it is more than a year from Easter";
    parts.easter = true;
    parts.offset = offset;
    return "";
  }
  // Split at the first '/' or spaces: one or two parts.
  std::string_view first = text, second;
  if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
    first = text.substr(0, slash);
    second = text.substr(slash + 1);
  } else if (const size_t space = text.find(' '); space != std::string_view::npos) {
    first = text.substr(0, space);
    second = text.substr(text.find_first_not_of(' ', space));
  }
  const auto trim = [](std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
  };
  first = trim(first);
  second = trim(second);
  if (second.empty()) {
    // A weekday alone (every such weekday, or its nth of every month), or
    // a month alone (its first day).
    if (weekday_part(first, parts)) {
      if (starred && parts.nth == 0) {
        return "it is a weekday and a star, which calendar shows on the first such weekday of "
               "each month alone";
      }
      parts.month = 0;
      return fifth_weekday(parts);
    }
    if (const int32_t m = month_part(first); m > 0 && number_word(first) < 0) {
      if (starred) return "it is a month and a star, which calendar shows on no day";
      parts.month = m;
      parts.day = 1;
      return "";
    }
    return "its date is none that calendar's files write";
  }
  // Month and day, day and month (a name says which), or month and
  // weekday.
  const int32_t first_number = number_word(first), second_number = number_word(second);
  if (first_number >= 0 && second_number >= 0) {
    parts.month = first_number;
    parts.day = second_number;
  } else if (const int32_t m = month_part(first); m >= 0 && weekday_part(second, parts)) {
    parts.month = m;
    return fifth_weekday(parts);
  } else if (m >= 0 && second_number >= 0) {
    parts.month = m;
    parts.day = second_number;
  } else if (const int32_t m2 = month_part(second); m2 >= 0 && first_number >= 0) {
    parts.month = m2;
    parts.day = first_number;
  } else {
    return "its date is none that calendar's files write";
  }
  if (parts.month < 0 || parts.month > 12 || parts.day < 1 || parts.day > 31 ||
      (parts.month != 0 && !is_record_date(parts.month, parts.day))) {
    return "its date is no day of the year";
  }
  return "";
}

// The record of an entry: "" with it made, or why not.
std::string make_entry(const DateParts& parts, const std::string& text, BookRecord& made) {
  if (text.empty()) return "it has no text";
  std::string why;
  RecordLine record = new_record(EntryKind::reminder, 0, 0, 0, text);
  record.rule = ReminderRule{};
  if (parts.easter) {
    record.rule.form = RuleForm::easter;
    record.rule.offset = static_cast<int16_t>(parts.offset);
  } else if (parts.weekday >= 0) {
    record.rule.form = parts.nth != 0 ? RuleForm::nth_weekday : RuleForm::weekday;
    record.rule.month = static_cast<int8_t>(parts.month);
    record.rule.weekday = static_cast<int8_t>(parts.weekday);
    record.rule.nth = static_cast<int8_t>(parts.nth);
  } else if (parts.month == 0) {
    record.rule.form = RuleForm::day_of_month;
    record.rule.day = static_cast<int8_t>(parts.day);
  } else {
    if (parts.month == 2 && parts.day == 29) {
      return "it is 29 February, which calendar shows on 1 March in other years, and a datebook "
             "line on 29 February alone";
    }
    record = new_record(EntryKind::event, parts.month, parts.day, 0, text);
  }
  if (!clauses_record(record, Clauses{}, {}, made, why)) return why;
  return "";
}

void read_source(const std::string& bytes, const std::string& input, const std::string& folder,
                 Source& source);

// The file an #include names, found as calendar's preprocessor finds it:
// a quoted name beside the including file first, then in the folder
// calendar runs in; then calendar's own folders, whose files are named and
// not read.
void include(std::string_view what, const std::string& input, size_t line,
             const std::string& folder, Source& source) {
  const auto skip = [&](const std::string& why) {
    source.imported.skipped.push_back(Skipped{input, line, why});
  };
  while (!what.empty() && (what.back() == ' ' || what.back() == '\t')) what.remove_suffix(1);
  if (what.size() < 3 || !((what.front() == '<' && what.back() == '>') ||
                           (what.front() == '"' && what.back() == '"'))) {
    return skip("its #include names no file as <name> or \"name\"");
  }
  const std::string name(what.substr(1, what.size() - 2));
  if (!source.options.read_includes) return skip("it includes a file, which is not read here");
  const auto in_system_folder = [](const std::string& path) {
    for (const char* system_folder : system_folders) {
      if (path.rfind(std::string(system_folder) + "/", 0) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> places;
  if (what.front() == '"' && name[0] != '/' && folder != ".") places.push_back(folder + "/" + name);
  places.push_back(name);
  for (const std::string& place : places) {
    if (!is_file(place) || in_system_folder(place)) continue;
    if (source.depth >= include_depth_max) return skip("it includes files too deep");
    std::string bytes;
    if (const Outcome read = read_included(place, bytes); !read.is_ok()) {
      return skip("it includes a file that cannot be read: " + read.message);
    }
    ++source.depth;
    read_source(bytes, place, folder_of(place), source);
    --source.depth;
    return;
  }
  for (const char* system_folder : system_folders) {
    const std::string path = name[0] == '/' ? name : std::string(system_folder) + "/" + name;
    if (is_file(path)) {
      source.imported.notes.push_back(
          Skipped{input, line,
                  "it includes calendar's own file " + printable(path) +
                      ", which is not imported: its days are the system's, not yours"});
      return;
    }
  }
  skip("it includes " + printable(name) + ", which cannot be found");
}

void read_source(const std::string& bytes, const std::string& input, const std::string& folder,
                 Source& source) {
  std::string_view rest(bytes);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  FileState state;
  size_t number = 0;
  const auto reading = [&state] {
    for (const bool taken : state.taken) {
      if (!taken) return false;
    }
    return true;
  };
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const auto skip = [&](const std::string& why) {
      source.imported.skipped.push_back(Skipped{input, number, why});
    };
    const auto note = [&](const std::string& why) {
      source.imported.notes.push_back(Skipped{input, number, why});
    };
    // A directive of the preprocessor.
    if (!state.in_comment && !raw.empty() && raw[0] == '#') {
      std::string_view d = raw.substr(1);
      while (!d.empty() && (d[0] == ' ' || d[0] == '\t')) d.remove_prefix(1);
      size_t word_end = 0;
      while (word_end < d.size() && is_ascii_letter(d[word_end])) ++word_end;
      const std::string directive(d.substr(0, word_end));
      std::string_view argument = d.substr(word_end);
      while (!argument.empty() && (argument[0] == ' ' || argument[0] == '\t')) {
        argument.remove_prefix(1);
      }
      size_t name_end = 0;
      while (name_end < argument.size() && is_name_character(argument[name_end])) ++name_end;
      const std::string name(argument.substr(0, name_end));
      if (directive == "ifdef" || directive == "ifndef") {
        const bool defined = source.macros.count(name) != 0;
        state.taken.push_back(directive == "ifdef" ? defined : !defined);
      } else if (directive == "if") {
        if (reading()) skip("its #if is not worked out: the lines up to its #endif are skipped");
        state.taken.push_back(false);
      } else if (directive == "else") {
        if (!state.taken.empty()) state.taken.back() = !state.taken.back();
      } else if (directive == "endif") {
        if (!state.taken.empty()) state.taken.pop_back();
      } else if (!reading()) {
      } else if (directive == "include") {
        include(argument, input, number, folder, source);
      } else if (directive == "define") {
        std::string_view value = argument.substr(name_end);
        if (!value.empty() && value[0] == '(') {
          skip("its #define takes arguments, which are not worked out");
        } else {
          while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.remove_prefix(1);
          source.macros[name] = std::string(value);
        }
      } else if (directive == "undef") {
        source.macros.erase(name);
      } else if (!directive.empty()) {
        skip("its #" + directive + " is not worked out");
      }
      state.entry_open = false;
      continue;
    }
    if (!reading()) continue;
    const std::string line = preprocess(raw, state, source);
    if (state.overlong) {
      state.overlong = false;
      state.entry_open = false;
      skip(format("the names its #define lines give make it longer than %zu bytes",
                  expanded_line_max));
      continue;
    }
    // Settings of the file.
    if (const size_t equals = line.find('=');
        equals != std::string::npos && line.find('\t') == std::string::npos) {
      const std::string key = line.substr(0, equals);
      const std::string value = line.substr(equals + 1);
      if (key == "LANG" || key == "BODUN") {
        note("its " + key +
             "= line is passed over: the texts are read as UTF-8 (or Windows-1252 "
             "where they are not UTF-8), the dates in English");
        continue;
      }
      if (key == "CALENDAR") {
        state.julian = equal_ignoring_case(value, "julian");
        continue;
      }
      if (equal_ignoring_case(key, "Easter") && !value.empty()) {
        source.easter_name = value;
        continue;
      }
      if (equal_ignoring_case(key, "Paskha") && !value.empty()) {
        source.paskha_name = value;
        continue;
      }
    }
    if (!line.empty() && line[0] == '\t') {
      // More text for the entry above.
      const std::string more = record_text(line);
      if (!state.entry_open || more.empty()) continue;
      if (state.entry >= 0) {
        BookRecord& record = source.imported.records[static_cast<size_t>(state.entry)];
        const std::string joined = record_text(std::string(text_of(record)) + " " + more);
        const BookRecord was = record;
        RecordLine remade = new_record(record.kind, record.month, record.day, record.year, joined);
        remade.rule = record.rule;
        record = BookRecord(remade, was.clauses);
      }
      continue;
    }
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      state.entry_open = false;
      continue;  // calendar shows no line without a tab
    }
    const std::string text = record_text(line.substr(tab + 1));
    state.entry_open = true;
    state.entry = -1;
    if (state.julian) {
      skip(
          "it is a date of the Julian calendar (CALENDAR=Julian), which a datebook line does "
          "not hold" +
          (text.empty() ? "" : " (" + text + ")"));
      continue;
    }
    DateParts parts;
    BookRecord made;
    std::string why = read_date(std::string_view(line).substr(0, tab), source, parts);
    if (why.empty()) why = make_entry(parts, text, made);
    if (!why.empty()) {
      skip(why + (text.empty() ? "" : " (" + text + ")"));
      continue;
    }
    state.entry = static_cast<long>(source.imported.records.size());
    source.imported.records.push_back(std::move(made));
  }
  if (state.in_comment) {
    source.imported.notes.push_back(Skipped{
        input, number, "a comment (/*) is not closed: calendar reads nothing after it either"});
  }
}

}  // namespace

void import_calendar(const std::string& bytes, const std::string& input,
                     const ImportOptions& options, Imported& imported) {
  Source source{options, imported, {}, 0};
  read_source(bytes, input, options.folder, source);
}

}  // namespace zorv
