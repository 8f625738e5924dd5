#include "platform/line_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zorv {
namespace {

uint64_t plain_bits(const char* p) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 64; ++i) {
    if (p[i] == '\n' || p[i] == '\r' || p[i] == '\0') bits |= uint64_t{1} << i;
  }
  return bits;
}

// Every scan marks exactly the special bytes, at every alignment, among
// bytes of every value.
TEST(LineBytes, EveryScanMarksExactlyTheSpecialBytes) {
  std::mt19937 random(26101997);
  std::string pool(8192, '\0');
  for (char& c : pool) {
    const unsigned r = random() % 8;
    c = r == 0 ? '\n' : r == 1 ? '\r' : r == 2 ? '\0' : static_cast<char>(random() % 256);
  }
  // Bytes one bit away from the special ones, and bytes above 127 whose low
  // bits are theirs.
  const std::string near =
      std::string("\x0B\x08\x0E\x8A\x8D\x80\x01\x1A\x2A\x4A\x0C\x0F\x1D\x8E", 14) +
      std::string(50, 'x');
  for (LineByteScan scan :
       {LineByteScan::portable, LineByteScan::sse2, LineByteScan::avx2, LineByteScan::avx512}) {
    if (!line_byte_scan_available(scan)) continue;
    for (size_t at = 0; at + 64 <= pool.size(); ++at) {
      ASSERT_EQ(line_bytes_with(scan, pool.data() + at), plain_bits(pool.data() + at))
          << static_cast<int>(scan) << " at " << at;
    }
    EXPECT_EQ(line_bytes_with(scan, near.data()), 0u) << static_cast<int>(scan);
    for (int b = 0; b < 256; ++b) {
      const std::string one(64, static_cast<char>(b));
      EXPECT_EQ(line_bytes_with(scan, one.data()), plain_bits(one.data())) << b;
    }
  }
}

}  // namespace
}  // namespace zorv
