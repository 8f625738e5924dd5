// Fuzzes the import of iCalendar files (parsed by libical) on arbitrary
// bytes after a calendar's first line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "exchange/import.h"
#include "platform/text_reader.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes =
      "BEGIN:VCALENDAR\r\n" + std::string(reinterpret_cast<const char*>(data), size);
  ImportOptions options;
  options.one_off = size > 0 && data[0] % 2 == 0;
  options.today_year = 2026, options.today_month = 12, options.today_day = 20;
  const Imported imported = import_bytes(bytes, "fuzz.ics", options);
  for (const BookRecord& record : sorted_unique(imported.records)) {
    // Every record import gives can be written, and fits a datebook line;
    // its attribute lines read, each whole, and fit it.
    const std::string line = line_of(record);
    if (line.empty() || line.size() > record_line_max) __builtin_trap();
    RecordClauses clauses;
    for (const std::string& written : record.clauses) {
      if (written.size() + 1 > text_piece_max) __builtin_trap();
      clauses.read(written.data(), written.size());
    }
    if (!record.clauses.empty() && !clauses.used_by(record)) __builtin_trap();
  }
  return 0;
}
