#include "book/record_clauses.h"

#include <algorithm>

#include "datebook/repeats.h"
#include "platform/format_text.h"

namespace zorv {

void ExceptList::add(int32_t jdn) {
  const auto at = std::lower_bound(days_.begin(), days_.end(), jdn);
  if (at == days_.end() || *at != jdn) days_.insert(at, jdn);
}

bool ExceptList::has(int32_t jdn) const {
  return std::binary_search(days_.begin(), days_.end(), jdn);
}

void RecordClauses::read(const char* line, size_t length, size_t line_number) {
  ++lines;
  if (error) return;
  error = read_clause_line(line, length, clauses, excepts);
  if (error) error_line = line_number;
}

bool RecordClauses::used_by(const RecordLine& record) const {
  return lines > 0 && !error && clauses.given != 0 &&
         clause_misfit(record, clauses) == ClauseMisfit::none;
}

void append_showings(const RecordLine& record, const RecordClauses* clauses, int32_t jdn,
                     std::vector<RecordLine>& shown) {
  if (clauses == nullptr || !clauses->used_by(record) || jdn < first_clause_jdn) {
    shown.push_back(record);
    return;
  }
  const Clauses& c = clauses->clauses;
  for_each_showing(record, c, clauses->excepts, jdn, [&](int32_t span_day) {
    RecordLine entry = record;
    entry.showing.timed = c.has(clause_at);
    entry.showing.start_minute = c.start_minute;
    entry.showing.has_end = c.end_minute >= 0;
    entry.showing.end_minute = c.end_minute;
    if (c.span > 1) {
      entry.showing.span_day = static_cast<int16_t>(span_day);
      entry.showing.span_days = c.span;
    }
    shown.push_back(entry);
    return true;
  });
}

std::string shown_with_showing(const RecordLine& record, const std::string& text) {
  std::string out;
  const Showing& showing = record.showing;
  if (showing.timed) {
    char time[16];
    out.append(time,
               write_clock_time(showing.start_minute, showing.has_end ? showing.end_minute : -1,
                                time, sizeof time));
    out += ' ';
  }
  out += text;
  if (showing.span_day > 0) {
    char day[32];
    out.append(
        day, format_text(day, sizeof day, " (day %i of %i)", showing.span_day, showing.span_days));
  }
  return out;
}

std::vector<std::string> clause_lines(const Clauses& clauses, const std::vector<int32_t>& excepts,
                                      bool& ok) {
  ok = true;
  std::vector<std::string> lines;
  char line[clause_line_max + 16];
  Clauses others = clauses;
  others.given = static_cast<uint16_t>(others.given & ~clause_except);
  if (others.given != 0) {
    const size_t length = write_clause_line(others, line, sizeof line);
    if (length == 0) ok = false;
    lines.emplace_back(line, length);
  }
  for (size_t i = 0; i < excepts.size(); i += except_line_days) {
    const size_t count = std::min(except_line_days, excepts.size() - i);
    const size_t length = write_except_line(excepts.data() + i, count, line, sizeof line);
    if (length == 0) ok = false;
    lines.emplace_back(line, length);
  }
  return lines;
}

}  // namespace zorv
