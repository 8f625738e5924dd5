// ZORV_TEST_UNDER_SANITIZER: defined when the tests are built with
// AddressSanitizer or ThreadSanitizer, which reserve more address space
// than a memory limit leaves.
#ifndef ZORV_TESTING_SANITIZERS_H
#define ZORV_TESTING_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORV_TEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORV_TEST_UNDER_SANITIZER 1
#endif
#endif

#endif  // ZORV_TESTING_SANITIZERS_H
