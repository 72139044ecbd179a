#include "platform/outside/tolmire/clock_waiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/com/com_ptr.h"
#include "platform/dshow/runtime/system_clock.h"
#include "ripper/virtual_clock.h"

namespace {

using tolmire::ClockWaiter;

TEST(ClockWaiterTest, ReturnsOnceTheClockReachesTheTime) {
  ComPtr<IReferenceClock> theClock(new CSystemClock());
  ClockWaiter waiter;
  REFERENCE_TIME now = 0;
  theClock->GetTime(&now);
  EXPECT_EQ(ClockWaiter::Result::kDue, waiter.WaitUntil(theClock.Get(), now + 200'000, waiter.Generation()));
  REFERENCE_TIME after = 0;
  theClock->GetTime(&after);
  EXPECT_GE(after, now + 200'000);
  // A time gone by is due at once.
  EXPECT_EQ(ClockWaiter::Result::kDue, waiter.WaitUntil(theClock.Get(), now, waiter.Generation()));
}

TEST(ClockWaiterTest, AnInterruptEndsTheWaitAndOneBeforeItStartsToo) {
  ComPtr<IReferenceClock> theClock(new CSystemClock());
  ClockWaiter waiter;
  REFERENCE_TIME now = 0;
  theClock->GetTime(&now);
  std::uint64_t generation = waiter.Generation();
  std::thread interrupter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    waiter.Interrupt();
  });
  EXPECT_EQ(ClockWaiter::Result::kInterrupted, waiter.WaitUntil(theClock.Get(), now + 36'000'000'000, generation));
  interrupter.join();
  generation = waiter.Generation();
  waiter.Interrupt();
  EXPECT_EQ(ClockWaiter::Result::kInterrupted, waiter.WaitUntil(theClock.Get(), now + 36'000'000'000, generation));
  // A stale interrupt does not end a later wait early.
  theClock->GetTime(&now);
  EXPECT_EQ(ClockWaiter::Result::kDue, waiter.WaitUntil(theClock.Get(), now + 100'000, waiter.Generation()));
}

TEST(ClockWaiterTest, AVirtualClockReleasesTheWaitWhenDrivenToItsAdvise) {
  // In virtual mode the clock hardly moves by itself: the wait ends because
  // the ripper's feeder moves the clock to the pending advise.
  ComPtr<CVirtualClock> theClock(new CVirtualClock());
  theClock->SetMode(CVirtualClock::kVirtual);
  theClock->OnFrameTime(0, 0);  // the first frame: the clock leaves real time
  ClockWaiter waiter;
  REFERENCE_TIME now = 0;
  theClock->GetTime(&now);
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    while (!done) {
      theClock->CatchUpToAdvise();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_EQ(ClockWaiter::Result::kDue, waiter.WaitUntil(theClock.Get(), now + 5'000'000, waiter.Generation()));
  done = true;
  feeder.join();
  EXPECT_GE(theClock->PeekTime(), now + 5'000'000);
}

}  // namespace
