// Fuzzes the vCard reader and the import of its cards on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "book/record_lines.h"
#include "exchange/import.h"
#include "exchange/vcard.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const Vcard& card : read_vcards(bytes)) {
    for (const VcardProperty& property : card.properties) {
      text_value(property.value);
      text_components(property.value);
    }
  }
  // As an input of import, told a vCard by its first line.
  const Imported imported = import_bytes("BEGIN:VCARD\n" + bytes, "fuzz.vcf");
  for (const RecordLine& record : sorted_unique(imported.records)) {
    // Every record import gives can be written, and fits a datebook line.
    const std::string line = line_of(record);
    if (line.empty() || line.size() > record_line_max) __builtin_trap();
  }
  return 0;
}
