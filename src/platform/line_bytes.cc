#include "platform/line_bytes.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// What the C library found of the processor when the program started:
// asking it costs nothing, where __builtin_cpu_supports() brings in a
// constructor that runs CPUID at every start (slow under virtualisation).
// The header is written for C, whose _Bool clang does not take in C++.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define ZORV_HAS_CPU_FEATURES 1
#elif defined(__x86_64__)
// A C library without it (before glibc 2.33, or another one): the
// compiler's own test, at the cost of its constructor.
#define CPU_FEATURE_ACTIVE(name) zorv_cpu_supports_##name()
static bool zorv_cpu_supports_AVX2() { return __builtin_cpu_supports("avx2"); }
static bool zorv_cpu_supports_AVX512BW() { return __builtin_cpu_supports("avx512bw"); }
static bool zorv_cpu_supports_BMI1() { return __builtin_cpu_supports("bmi"); }
static bool zorv_cpu_supports_BMI2() { return __builtin_cpu_supports("bmi2"); }
#endif

namespace zorv {

bool line_byte_scan_available(LineByteScan scan) {
  switch (scan) {
    case LineByteScan::portable: return true;
#if defined(__x86_64__)
    case LineByteScan::sse2: return true;  // part of x86-64
    case LineByteScan::avx2:
      // The AVX2 reader also counts on BMI1 and BMI2, which every processor
      // with AVX2 has.
      return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2);
    case LineByteScan::avx512:
      return CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2);
#endif
    default: return false;
  }
}

const char* scan_name(LineByteScan scan) {
  switch (scan) {
    case LineByteScan::portable: return "portable";
    case LineByteScan::sse2: return "sse2";
    case LineByteScan::avx2: return "avx2";
    case LineByteScan::avx512: return "avx512";
  }
  return "portable";
}

LineByteScan best_line_byte_scan() {
  if (line_byte_scan_available(LineByteScan::avx512)) return LineByteScan::avx512;
  if (line_byte_scan_available(LineByteScan::avx2)) return LineByteScan::avx2;
  if (line_byte_scan_available(LineByteScan::sse2)) return LineByteScan::sse2;
  return LineByteScan::portable;
}

LineBits line_bytes_with(LineByteScan scan, const char* p) {
  switch (scan) {
#if defined(__x86_64__)
    case LineByteScan::sse2: return line_bytes_sse2(p);
    case LineByteScan::avx2: return line_bytes_avx2(p);
    case LineByteScan::avx512: return line_bytes_avx512(p);
#endif
    default: return line_bytes_portable(p);
  }
}

}  // namespace zorv
