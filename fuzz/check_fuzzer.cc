// Fuzzes zorvbook check on arbitrary bytes: a datebook file, checked as a
// month file when the first byte says so. Every diagnostic is a line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zorvbook/check.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FILE* const sink = fopen("/dev/null", "w");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Diagnostics diagnostics(sink);
  check_datebook_bytes(bytes, "fuzz.own", size > 0 ? data[0] % 13 : 0, diagnostics);
  return 0;
}
