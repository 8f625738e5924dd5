// Fuzzes the import of remind's and calendar's files on arbitrary bytes:
// the first byte chooses which. The files they include are not read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "exchange/import.h"
#include "platform/text_reader.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  ImportOptions options;
  options.from = data[0] % 2 == 0 ? InputFormat::remind : InputFormat::calendar;
  options.read_includes = false;
  options.today_year = 2026, options.today_month = 12, options.today_day = 20;
  const Imported imported = import_bytes(bytes, "fuzz", options);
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
