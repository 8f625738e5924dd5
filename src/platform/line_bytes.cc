#include "platform/line_bytes.h"

namespace zorv {

bool line_byte_scan_available(LineByteScan scan) {
  switch (scan) {
    case LineByteScan::portable: return true;
#if defined(__x86_64__)
    case LineByteScan::sse2: return true;  // part of x86-64
    case LineByteScan::avx2:
      // The AVX2 reader also counts on BMI1 and BMI2, which every processor
      // with AVX2 has.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2");
    case LineByteScan::avx512:
      return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2");
#endif
    default: return false;
  }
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
