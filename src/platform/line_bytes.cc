#include "platform/line_bytes.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zorv {

namespace {

// Eight bytes at a time: the high bit of each byte of the result is set
// where the byte of x equals the byte repeated in pattern, exactly (no
// false positives from borrows, unlike the quick "has a zero byte" test).
inline uint64_t equal_bytes(uint64_t x, uint64_t pattern) {
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  const uint64_t t = x ^ pattern;
  return ~(((t & low7) + low7) | t | low7);
}

// The high bits of the eight bytes, gathered into the eight low bits (byte
// 0 to bit 0).
inline uint64_t gather_high_bits(uint64_t flags) {
  return ((flags >> 7) * 0x0102040810204080ULL) >> 56;
}

void mark_portable(const char* data, size_t size, uint64_t* bits) {
  constexpr uint64_t feeds = 0x0A0A0A0A0A0A0A0AULL;
  constexpr uint64_t returns = 0x0D0D0D0D0D0D0D0DULL;
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    uint64_t word = 0;
    for (size_t k = 0; k < 64; k += 8) {
      uint64_t x;
      memcpy(&x, data + i + k, 8);
      // Little-endian order: the first byte in memory is the lowest.
      if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) x = __builtin_bswap64(x);
      const uint64_t flags = equal_bytes(x, feeds) | equal_bytes(x, returns) | equal_bytes(x, 0);
      word |= gather_high_bits(flags) << k;
    }
    bits[i / 64] = word;
  }
  if (i < size) {
    uint64_t word = 0;
    for (size_t k = 0; i + k < size; ++k) {
      const char c = data[i + k];
      if (c == '\n' || c == '\r' || c == '\0') word |= uint64_t{1} << k;
    }
    bits[i / 64] = word;
  }
}

#if defined(__x86_64__)

void mark_sse2(const char* data, size_t size, uint64_t* bits) {
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i ret = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    uint64_t word = 0;
    for (size_t k = 0; k < 64; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k));
      const __m128i hits = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, ret)), _mm_cmpeq_epi8(v, zero));
      word |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits))) << k;
    }
    bits[i / 64] = word;
  }
  if (i < size) mark_portable(data + i, size - i, bits + i / 64);
}

__attribute__((target("avx2"))) void mark_avx2(const char* data, size_t size, uint64_t* bits) {
  const __m256i feed = _mm256_set1_epi8('\n');
  const __m256i ret = _mm256_set1_epi8('\r');
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    const __m256i low_hits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(low, feed), _mm256_cmpeq_epi8(low, ret)),
                        _mm256_cmpeq_epi8(low, zero));
    const __m256i high_hits = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(high, feed), _mm256_cmpeq_epi8(high, ret)),
        _mm256_cmpeq_epi8(high, zero));
    bits[i / 64] = static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low_hits))) |
                   static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high_hits)))
                       << 32;
  }
  if (i < size) mark_portable(data + i, size - i, bits + i / 64);
}

#endif

using Marker = void (*)(const char*, size_t, uint64_t*);

Marker marker_for(LineByteScan scan) {
  switch (scan) {
#if defined(__x86_64__)
    case LineByteScan::sse2: return mark_sse2;
    case LineByteScan::avx2: return mark_avx2;
#endif
    default: return mark_portable;
  }
}

// Chosen once: the best scan this processor has.
Marker best_marker() {
  if (line_byte_scan_available(LineByteScan::avx2)) return marker_for(LineByteScan::avx2);
  if (line_byte_scan_available(LineByteScan::sse2)) return marker_for(LineByteScan::sse2);
  return mark_portable;
}

}  // namespace

bool line_byte_scan_available(LineByteScan scan) {
  switch (scan) {
    case LineByteScan::portable: return true;
#if defined(__x86_64__)
    case LineByteScan::sse2: return true;  // part of x86-64
    case LineByteScan::avx2: return __builtin_cpu_supports("avx2");
#endif
    default: return false;
  }
}

void mark_line_bytes(const char* data, size_t size, uint64_t* bits) {
  static const Marker marker = best_marker();
  marker(data, size, bits);
}

void mark_line_bytes_with(LineByteScan scan, const char* data, size_t size, uint64_t* bits) {
  marker_for(scan)(data, size, bits);
}

}  // namespace zorv
