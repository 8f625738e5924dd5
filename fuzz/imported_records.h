// What every import fuzz target asks of what import gives: each record can
// be written, and fits a datebook line; its attribute lines read, each
// whole, and fit it. A record that does not stops the target.
#ifndef ZORV_FUZZ_IMPORTED_RECORDS_H
#define ZORV_FUZZ_IMPORTED_RECORDS_H

#include <string>

#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "exchange/import.h"
#include "platform/text_reader.h"

inline void check_imported_records(const zorv::Imported& imported) {
  using namespace zorv;
  for (const BookRecord& record : sorted_unique(imported.records)) {
    const std::string line = line_of(record);
    if (line.empty() || line.size() > record_line_max) __builtin_trap();
    RecordClauses clauses;
    for (const std::string& written : record.clauses) {
      if (written.size() + 1 > text_piece_max) __builtin_trap();
      clauses.read(written.data(), written.size());
    }
    if (!record.clauses.empty() && !clauses.used_by(record)) __builtin_trap();
  }
}

#endif  // ZORV_FUZZ_IMPORTED_RECORDS_H
