#include "engine/waitable_flag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WaitableFlagTest, AWaitForASetFlagReturnsAtOnce) {
  for (int value : {1, -1, 7}) {
    WaitableFlag flag{value};
    flag.WaitUntilSet();
    EXPECT_EQ(flag.load(), value);
  }
}

// The waiter is released by the store alone: nothing else wakes it.
TEST(WaitableFlagTest, ASetFromAnotherThreadReleasesTheWaiter) {
  WaitableFlag flag{0};
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    flag.WaitUntilSet();
    released = true;
  });
  flag = 0;  // clearing again wakes the waiter, which goes back to waiting
  EXPECT_FALSE(released.load());
  flag = 1;
  waiter.join();
  EXPECT_TRUE(released.load());
  EXPECT_EQ(static_cast<int>(flag), 1);
}

}  // namespace
