// Fuzzes zorvbook add's words: the input's bytes, split at NUL bytes, after
// "--into fuzz.own". What add accepts is one line that the reader reads
// back as what was asked: the same kind, date or rule, year, hidden year
// and text, or the same message; and a reminder's attribute lines, each a
// whole piece, read back to the clauses asked, which fit the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/record_clauses.h"
#include "datebook/format.h"
#include "platform/text_reader.h"
#include "writing/add.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"--into", "fuzz.own"};
  words.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      words.emplace_back();
    } else {
      words.back().push_back(static_cast<char>(data[i]));
    }
  }
  AddRequest request;
  if (!parse_add(words, request).is_ok() || request.help) return 0;
  const std::string& line = request.line;
  if (line.empty() || line.size() > record_line_max) abort();
  if (line.find_first_of("\r\n", 0) != std::string::npos || line.find('\0') != std::string::npos) {
    abort();
  }
  const std::string read = line + "\n";
  if (request.message) {
    const char* text;
    const size_t length = message_text(read.data(), read.size(), text);
    if (line_kind(read[0]) != EntryKind::message ||
        std::string(text, length) != request.text + "\n") {
      abort();
    }
    return 0;
  }
  RecordLine back;
  if (!read_record_line(read.data(), read.size(), back) || !same_record(back, request.record) ||
      back.year != request.record.year || back.hide_year != request.record.hide_year) {
    abort();
  }
  // A date where the line has one: a birthday's, an event's, a dated
  // reminder's; a reminder of another form has none.
  const bool dated = back.kind != EntryKind::reminder || back.rule.form == RuleForm::dated;
  if (dated ? !is_record_date(back.month, back.day) : back.month != 0 || back.day != 0) abort();
  RecordClauses clauses;
  for (const std::string& written : request.clause_lines) {
    if (written.size() + 1 > text_piece_max || written.find('\n') != std::string::npos) abort();
    clauses.read(written.data(), written.size());
  }
  if (clauses.error) abort();
  if (!request.clause_lines.empty() && !clauses.used_by(back)) abort();
  if (request.clause_lines.empty() != (request.clauses.given == 0)) abort();
  const uint16_t asked = request.clauses.given;
  if (!request.clause_lines.empty() && clauses.clauses.given != asked) abort();
  if (clauses.excepts.days() != request.excepts) abort();
  return 0;
}
