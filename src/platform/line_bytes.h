// Finds, 64 bytes at a time, the bytes that text-mode reading treats
// specially: line feeds, carriage returns and NULs. A reader walks the
// resulting bits with a count of trailing zeros instead of looking at every
// byte. There are four ways, each giving the same bits: AVX-512 and AVX2
// where the processor has them, SSE2 (always there on x86-64), and a
// portable one of eight bytes at a time for other machines.
#ifndef ZORV_PLATFORM_LINE_BYTES_H
#define ZORV_PLATFORM_LINE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zorv {

enum class LineByteScan { portable, sse2, avx2, avx512 };

/// "portable", "sse2", "avx2", "avx512".
const char* scan_name(LineByteScan scan);

/// What a scan finds in 64 bytes: bit i of each word stands for byte i.
struct LineBits {
  uint64_t special;  // '\n', '\r' or '\0'
  uint64_t feeds;    // '\n' alone
};

/// True when this build and this processor can use the scan.
bool line_byte_scan_available(LineByteScan scan);

/// The best scan this processor has.
LineByteScan best_line_byte_scan();

// Each of the following reads the 64 bytes at p and returns their bits.

/// Eight bytes at a time.
inline LineBits line_bytes_portable(const char* p) {
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  // The high bit of each byte set where the byte of t is 0, exactly (no
  // false hits from borrows, unlike the quick "has a zero byte" test).
  const auto zero_bytes = [](uint64_t t) { return ~(((t & low7) + low7) | t | low7); };
  // The high bits of the eight bytes gathered into the low eight bits, the
  // first byte lowest.
  const auto gather = [](uint64_t high_bits) {
    return ((high_bits >> 7) * 0x0102040810204080ULL) >> 56;
  };
  LineBits bits{0, 0};
  for (size_t k = 0; k < 64; k += 8) {
    uint64_t x;
    memcpy(&x, p + k, 8);
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) x = __builtin_bswap64(x);
    const uint64_t feeds = zero_bytes(x ^ 0x0A0A0A0A0A0A0A0AULL);
    const uint64_t hits = feeds | zero_bytes(x ^ 0x0D0D0D0D0D0D0D0DULL) | zero_bytes(x);
    bits.special |= gather(hits) << k;
    bits.feeds |= gather(feeds) << k;
  }
  return bits;
}

#if defined(__x86_64__)

inline LineBits line_bytes_sse2(const char* p) {
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i ret = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  const auto bits_of = [](__m128i hits) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits)));
  };
  LineBits bits{0, 0};
  for (size_t k = 0; k < 64; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i feeds = _mm_cmpeq_epi8(v, feed);
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(feeds, _mm_cmpeq_epi8(v, ret)), _mm_cmpeq_epi8(v, zero));
    bits.special |= bits_of(hits) << k;
    bits.feeds |= bits_of(feeds) << k;
  }
  return bits;
}

// One table lookup finds all three bytes: the table gives, for a byte's low
// four bits, the one special byte with those bits ('\0' for 0, '\n' for A,
// '\r' for D) or 0x80, which no byte below 0x80 equals; a byte of 0x80 or
// above looks up 0 and so equals nothing.
__attribute__((target("avx2"))) inline LineBits line_bytes_avx2_half(__m256i v) {
  const __m256i table =
      _mm256_setr_epi8('\0', -128, -128, -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128,
                       '\r', -128, -128, '\0', -128, -128, -128, -128, -128, -128, -128, -128, -128,
                       '\n', -128, -128, '\r', -128, -128);
  const auto bits_of = [](int mask) { return static_cast<uint64_t>(static_cast<uint32_t>(mask)); };
  return LineBits{
      bits_of(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_shuffle_epi8(table, v)))),
      bits_of(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))))};
}

__attribute__((target("avx2"))) inline LineBits line_bytes_avx2(const char* p) {
  const LineBits low =
      line_bytes_avx2_half(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  const LineBits high =
      line_bytes_avx2_half(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
  return LineBits{low.special | high.special << 32, low.feeds | high.feeds << 32};
}

// The same lookup on all 64 bytes at once, the comparison giving the bits.
alignas(64) inline constexpr char line_bytes_table[64] = {
    '\0', -128, -128, -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128, '\r', -128, -128,
    '\0', -128, -128, -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128, '\r', -128, -128,
    '\0', -128, -128, -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128, '\r', -128, -128,
    '\0', -128, -128, -128, -128, -128, -128, -128, -128, -128, '\n', -128, -128, '\r', -128, -128};

__attribute__((target("avx512bw"))) inline LineBits line_bytes_avx512(const char* p) {
  const __m512i table = _mm512_load_si512(line_bytes_table);
  const __m512i v = _mm512_loadu_si512(p);
  return LineBits{_mm512_cmpeq_epi8_mask(v, _mm512_shuffle_epi8(table, v)),
                  _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'))};
}

#endif

/// The bits of the 64 bytes at p with one scan, which must be available.
LineBits line_bytes_with(LineByteScan scan, const char* p);

}  // namespace zorv

#endif  // ZORV_PLATFORM_LINE_BYTES_H
