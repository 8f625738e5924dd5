// ZORV_UNDER_SANITIZER: defined when the code is built with
// AddressSanitizer or ThreadSanitizer. Its tests leave out what a memory
// limit cannot hold (the sanitizers reserve more address space than a
// limit leaves).
#ifndef ZORV_PLATFORM_SANITIZERS_H
#define ZORV_PLATFORM_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORV_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORV_UNDER_SANITIZER 1
#endif
#endif

#endif  // ZORV_PLATFORM_SANITIZERS_H
