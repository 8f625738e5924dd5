#include "platform/line_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zorv {
namespace {

std::vector<uint64_t> plain_bitmap(const std::string& bytes) {
  std::vector<uint64_t> bits(line_bitmap_words(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r' || c == '\0') bits[i / 64] |= uint64_t{1} << (i % 64);
  }
  return bits;
}

// Every scan gives the byte-by-byte bitmap, for every length and alignment
// around the 64-byte steps, with the special bytes among all others.
TEST(LineBytes, EveryScanMarksExactlyTheSpecialBytes) {
  std::mt19937 random(26101997);
  std::string pool(4096 + 64, '\0');
  for (char& c : pool) {
    const unsigned r = random() % 8;
    c = r == 0 ? '\n' : r == 1 ? '\r' : r == 2 ? '\0' : static_cast<char>(random() % 256);
  }
  for (LineByteScan scan : {LineByteScan::portable, LineByteScan::sse2, LineByteScan::avx2}) {
    if (!line_byte_scan_available(scan)) continue;
    for (size_t offset : {size_t{0}, size_t{1}, size_t{7}, size_t{31}}) {
      for (size_t size = 0; size <= 300; ++size) {
        const std::string bytes = pool.substr(offset, size);
        std::vector<uint64_t> bits(line_bitmap_words(size) + 1, ~uint64_t{0});
        mark_line_bytes_with(scan, bytes.data(), size, bits.data());
        bits.resize(line_bitmap_words(size));
        ASSERT_EQ(bits, plain_bitmap(bytes))
            << static_cast<int>(scan) << " " << offset << " " << size;
      }
      const std::string bytes = pool.substr(offset, 4096);
      std::vector<uint64_t> bits(line_bitmap_words(bytes.size()));
      mark_line_bytes_with(scan, bytes.data(), bytes.size(), bits.data());
      EXPECT_EQ(bits, plain_bitmap(bytes)) << static_cast<int>(scan);
    }
  }
  // Bytes that differ from the special ones in one bit are not marked.
  const std::string near = "\x0B\x08\x0E\x8A\x8D\x80\x01\x1A\x2A\x4A";
  std::vector<uint64_t> bits(1);
  mark_line_bytes(near.data(), near.size(), bits.data());
  EXPECT_EQ(bits[0], 0u);
}

}  // namespace
}  // namespace zorv
