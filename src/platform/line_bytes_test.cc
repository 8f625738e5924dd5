#include "platform/line_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace zorv {
namespace {

// The bits byte by byte: the special bytes, and the line feeds among them.
std::pair<uint64_t, uint64_t> plain_bits(const char* p) {
  uint64_t special = 0;
  uint64_t feeds = 0;
  for (size_t i = 0; i < 64; ++i) {
    if (p[i] == '\n' || p[i] == '\r' || p[i] == '\0') special |= uint64_t{1} << i;
    if (p[i] == '\n') feeds |= uint64_t{1} << i;
  }
  return {special, feeds};
}

std::pair<uint64_t, uint64_t> scan_bits(LineByteScan scan, const char* p) {
  const LineBits bits = line_bytes_with(scan, p);
  return {bits.special, bits.feeds};
}

// Every scan marks exactly the special bytes and the line feeds, at every alignment, among
// bytes of every value.
// Each scan a test of its own: one the processor lacks is a skipped test,
// not a pass, so that a machine shows what it did not test.
class EveryScan : public testing::TestWithParam<LineByteScan> {
 protected:
  void SetUp() override {
    if (!line_byte_scan_available(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << scan_name(GetParam())
                   << " scan: it is not tested here";
    }
  }
};

TEST_P(EveryScan, MarksExactlyTheSpecialBytes) {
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
  const LineByteScan scan = GetParam();
  for (size_t at = 0; at + 64 <= pool.size(); ++at) {
    ASSERT_EQ(scan_bits(scan, pool.data() + at), plain_bits(pool.data() + at)) << " at " << at;
  }
  EXPECT_EQ(scan_bits(scan, near.data()), std::make_pair(uint64_t{0}, uint64_t{0}));
  for (int b = 0; b < 256; ++b) {
    const std::string one(64, static_cast<char>(b));
    EXPECT_EQ(scan_bits(scan, one.data()), plain_bits(one.data())) << b;
  }
}

INSTANTIATE_TEST_SUITE_P(LineBytes, EveryScan,
                         testing::Values(LineByteScan::portable, LineByteScan::sse2,
                                         LineByteScan::avx2, LineByteScan::avx512),
                         [](const testing::TestParamInfo<LineByteScan>& scan_info) {
                           return std::string(scan_name(scan_info.param));
                         });

}  // namespace
}  // namespace zorv
