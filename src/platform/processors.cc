#include "platform/processors.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorv {

bool other_processors(cpu_set_t& others) {
  if (sched_getaffinity(0, sizeof others, &others) != 0) return false;
  const int here = sched_getcpu();
  if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &others);
  return CPU_COUNT(&others) > 0;
}

bool start_elsewhere(pthread_t& thread, const cpu_set_t& others, void* (*run)(void*),
                     void* context) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  const bool started = pthread_attr_setaffinity_np(&attributes, sizeof others, &others) == 0 &&
                       pthread_create(&thread, &attributes, run, context) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

void Signal::set(uint32_t value) {
  // Either a thread about to sleep sees the new value, or this sees it
  // counted among the sleepers (both orders are sequentially consistent).
  value_.store(value, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) != 0) {
    syscall(SYS_futex, &value_, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
  }
}

void Signal::sleep(uint32_t while_value) const {
  // Returns at once when the value has changed; a wake that comes early, or
  // a signal, only brings the caller round its loop again.
  syscall(SYS_futex, &value_, FUTEX_WAIT_PRIVATE, while_value, nullptr, nullptr, 0);
}

}  // namespace zorv
