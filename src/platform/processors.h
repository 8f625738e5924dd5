// Threads started on the other processors this one may run on, and a
// number they wait on.
#ifndef ZORV_PLATFORM_PROCESSORS_H
#define ZORV_PLATFORM_PROCESSORS_H

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdint>

namespace zorv {

/// The processors this thread may run on, other than the one it runs on
/// now; false where there is none.
bool other_processors(cpu_set_t& others);

/// Starts a thread on one of the processors in others: false when it
/// cannot be had. Left to itself the scheduler starts a new thread on this
/// processor, and keeps it there for the few milliseconds a reading takes:
/// the two would only take turns.
bool start_elsewhere(pthread_t& thread, const cpu_set_t& others, void* (*run)(void*),
                     void* context);

/// A number one thread sets and others wait on, with the futex of the
/// system: the waits and wakes of the C++ library would bring in its
/// exceptions (ARCHITECTURE.md).
class Signal {
 public:
  uint32_t value() const { return value_.load(std::memory_order_acquire); }

  /// Sets the value, and wakes the threads that sleep on it: without a
  /// system call while none does.
  void set(uint32_t value);

  /// Returns once ready(value()) is true. What is waited for is most often
  /// a few microseconds away, less than it takes to put a thread to sleep
  /// and wake it again: it is waited for on this processor for a while
  /// before the thread sleeps.
  template <class Ready>
  void await(Ready ready) const {
    for (int spin = 0; spin < spins; ++spin) {
      if (ready(value())) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    for (uint32_t now = value_.load(std::memory_order_seq_cst); !ready(now); now = value()) {
      sleep(now);
    }
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }

 private:
  static constexpr int spins = 20000;
  void sleep(uint32_t while_value) const;  // unless the value is no longer while_value

  std::atomic<uint32_t> value_{0};
  mutable std::atomic<uint32_t> sleepers_{0};
};

}  // namespace zorv

#endif  // ZORV_PLATFORM_PROCESSORS_H
