/*
 * Helpers for reading plain-text reminders: they turn words into months, weekdays and numbers,
 * join a reminder with its clauses into one record, and locate and read included files. The word
 * parsers signal failure with a value outside their range, clauses_record with false and a reason.
 */
#include "exchange/import_text.h"

#include "book/files.h"
#include "book/record_clauses.h"
#include "date/names.h"
#include "datebook/repeats.h"
#include "platform/ascii.h"

namespace zorv {

namespace {

// True when word starts name, three letters at least, in any case.
bool starts_name(std::string_view word, const char* name) {
  const std::string_view full(name);
  // The length tests come first, so the name is never shorter than the word compared with it:
  // "sept" is held against "Sept", and "Septembers" fails at once.
  return word.size() >= 3 && word.size() <= full.size() &&
         equal_ignoring_case(word, full.substr(0, word.size()));
}

}  // namespace

int32_t month_of_prefix(std::string_view word) {
  for (int32_t m = 1; m <= 12; ++m) {
    if (starts_name(word, english_month(m))) return m;
  }
  return 0;
}

int32_t weekday_of_prefix(std::string_view word) {
  for (int32_t w = 0; w < 7; ++w) {
    if (starts_name(word, english_weekday(w))) return w;
  }
  return -1;
}

int32_t number_word(std::string_view word) {
  // Six digits reach 999999 at most, so n cannot overflow; a sign or a space also gives -1.
  if (word.empty() || word.size() > 6) return -1;
  int32_t n = 0;
  for (const char c : word) {
    if (!is_ascii_digit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool clauses_record(const RecordLine& record, const Clauses& clauses,
                    const std::vector<int32_t>& excepts, BookRecord& made, std::string& why) {
  if (const ClauseMisfit misfit = clause_misfit(record, clauses); misfit != ClauseMisfit::none) {
    why = misfit_text(misfit, record, clauses);
    return false;
  }
  bool written = true;
  std::vector<std::string> lines = clause_lines(clauses, excepts, written);
  std::erase(lines, std::string());
  made = BookRecord(record, std::move(lines));
  // By now made has been filled, so a caller may use it only after true.
  if (!written || line_of(made).empty()) {
    why = "it cannot be written as a datebook line";
    return false;
  }
  return true;
}

Outcome read_included(const std::string& path, std::string& bytes) {
  // A file named "-" is that file, not standard input.
  return read_input(path == "-" ? "./-" : path, bytes);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace zorv
