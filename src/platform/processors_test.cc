#include "platform/processors.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <cstdint>

namespace zorv {
namespace {

struct Waiter {
  Signal* signal;
  uint32_t wanted;
  uint32_t seen = 0;

  static void* run(void* context) {
    Waiter& waiter = *static_cast<Waiter*>(context);
    waiter.signal->await([&waiter](uint32_t value) { return value >= waiter.wanted; });
    waiter.seen = waiter.signal->value();
    return nullptr;
  }
};

// Joins a thread that should end at once: false when it has not ended
// within ten seconds (a lost wake), and then it is woken with a value past
// every one waited for, so that it ends and the test goes on to fail.
bool joined(pthread_t thread, Signal& signal) {
  timespec until;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += 10;
  if (pthread_timedjoin_np(thread, nullptr, &until) == 0) return true;
  signal.set(1000);
  pthread_join(thread, nullptr);
  return false;
}

// Threads that wait long enough to sleep are woken by the value they wait
// for, and not by another; a wake that is lost fails the test.
TEST(Signal, WakesThoseThatSleepOnIt) {
  Signal signal;
  Waiter waiters[3] = {{&signal, 1}, {&signal, 2}, {&signal, 2}};
  pthread_t threads[3];
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(pthread_create(&threads[i], nullptr, Waiter::run, &waiters[i]), 0);
  const timespec pause{0, 50 * 1000 * 1000};  // far longer than a waiter spins
  nanosleep(&pause, nullptr);
  signal.set(1);
  EXPECT_TRUE(joined(threads[0], signal)) << "the wake of 1 was lost";
  EXPECT_EQ(waiters[0].seen, 1u);
  nanosleep(&pause, nullptr);
  signal.set(2);
  for (int i = 1; i < 3; ++i) {
    EXPECT_TRUE(joined(threads[i], signal)) << "the wake of 2 was lost";
    EXPECT_EQ(waiters[i].seen, 2u);
  }
}

// A value already there is not waited for.
TEST(Signal, ValueAlreadySetIsNotWaitedFor) {
  Signal signal;
  signal.set(7);
  signal.await([](uint32_t value) { return value == 7; });
  EXPECT_EQ(signal.value(), 7u);
}

}  // namespace
}  // namespace zorv
