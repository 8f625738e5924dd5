// Fuzzes import --sync's plan and what it makes of a file. The input is a
// datebook, then (after two 0xFF bytes) the lines of the records to sync it
// to: whatever the file, what ZORV reads from it afterwards must be exactly
// those records, and every other piece of its lines as it was
// (testing/sync_property.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/record_lines.h"
#include "datebook/format.h"
#include "exchange/import.h"
#include "testing/sync_property.h"
#include "writing/sync.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\xFF\xFF");
  const std::string bytes = input.substr(0, split);
  std::vector<BookRecord> records;
  if (split != std::string::npos) {
    const std::string rest = input.substr(split + 2);
    for (size_t start = 0; start < rest.size();) {
      size_t end = rest.find('\n', start);
      if (end == std::string::npos) end = rest.size();
      const std::string line = rest.substr(start, end - start);
      RecordLine record;
      if (read_record_line(line.data(), line.size(), record) && !line_of(record).empty()) {
        records.push_back(record);
      }
      start = end + 1;
    }
  }
  records = sorted_unique(records);
  const SyncPlan plan = plan_sync(file_pieces(bytes), records);
  if (!plan.has_header && plan.file_records > 0) return 0;  // sync refuses such a file
  if (!sync_property(bytes, records).empty()) abort();
  return 0;
}
