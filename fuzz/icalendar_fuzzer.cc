// Fuzzes the import of iCalendar files (parsed by libical) on arbitrary
// bytes after a calendar's first line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/import.h"
#include "imported_records.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes =
      "BEGIN:VCALENDAR\r\n" + std::string(reinterpret_cast<const char*>(data), size);
  ImportOptions options;
  options.one_off = size > 0 && data[0] % 2 == 0;
  options.today_year = 2026, options.today_month = 12, options.today_day = 20;
  const Imported imported = import_bytes(bytes, "fuzz.ics", options);
  check_imported_records(imported);
  return 0;
}
