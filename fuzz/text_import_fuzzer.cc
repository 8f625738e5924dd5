// Fuzzes the import of remind's and calendar's files on arbitrary bytes:
// the first byte chooses which. The files they include are not read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/import.h"
#include "imported_records.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  ImportOptions options;
  options.from = data[0] % 2 == 0 ? InputFormat::remind : InputFormat::calendar;
  options.read_includes = false;
  options.today_year = 2026, options.today_month = 12, options.today_day = 20;
  const Imported imported = import_bytes(bytes, "fuzz", options);
  check_imported_records(imported);
  return 0;
}
