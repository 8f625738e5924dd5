// Finds, across a whole block of bytes at once, the bytes that text-mode
// reading treats specially: line feeds, carriage returns and NULs. The
// result is a bitmap, one bit per byte, that a reader walks with a count of
// trailing zeros instead of looking at every byte.
#ifndef ZORV_PLATFORM_LINE_BYTES_H
#define ZORV_PLATFORM_LINE_BYTES_H

#include <cstddef>
#include <cstdint>

namespace zorv {

/// The words of a bitmap for size bytes.
constexpr size_t line_bitmap_words(size_t size) { return (size + 63) / 64; }

/// Sets bit i % 64 of bits[i / 64] when data[i] is '\n', '\r' or '\0', and
/// clears it otherwise, for every i below size; the bits beyond size in the
/// last word are clear. bits holds line_bitmap_words(size) words. Uses AVX2
/// where the processor has it, else SSE2 on x86-64, else a portable scan of
/// eight bytes at a time.
void mark_line_bytes(const char* data, size_t size, uint64_t* bits);

/// The ways of marking, each giving the same bitmap.
enum class LineByteScan { portable, sse2, avx2 };

/// True when this build and this processor can use the scan.
bool line_byte_scan_available(LineByteScan scan);

/// mark_line_bytes() with one scan, which must be available.
void mark_line_bytes_with(LineByteScan scan, const char* data, size_t size, uint64_t* bits);

}  // namespace zorv

#endif  // ZORV_PLATFORM_LINE_BYTES_H
