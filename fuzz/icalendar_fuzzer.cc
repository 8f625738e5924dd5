// Fuzzes the import of iCalendar files (parsed by libical) on arbitrary
// bytes after a calendar's first line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zorvbook/import.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes =
      "BEGIN:VCALENDAR\r\n" + std::string(reinterpret_cast<const char*>(data), size);
  const Imported imported = import_bytes(bytes, "fuzz.ics", size > 0 && data[0] % 2 == 0);
  for (const NewRecord& record : sorted_unique(imported.records)) {
    if (record.line().size() > 10 + 81) __builtin_trap();
  }
  return 0;
}
