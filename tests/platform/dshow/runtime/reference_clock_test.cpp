/*
 * Tests the reference-clock stack from the bottom up. It starts with AdviseScheduler's ordering,
 * period stepping and refusal rules, then CBaseReferenceClock's time that never runs backwards and
 * its advise checks, driven by hand through RunDueAdvises with the advise thread off. After that
 * come the clock's own advise thread woken over a fake millisecond counter, a CSystemClock on real
 * time, and the event and semaphore signals that advises raise. Tests driven by hand set a private
 * time and check the next due time that RunDueAdvises returns, so only the threaded tests wait,
 * and those for at most kGuard.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/clock_signal.h"
#include "platform/dshow/runtime/advise_scheduler.h"
#include "platform/dshow/runtime/base_reference_clock.h"
#include "platform/dshow/runtime/system_clock.h"
#include "tests/platform/dshow/runtime/fake_milliseconds.h"

namespace {

using namespace std::chrono_literals;
// Times below are in REFERENCE_TIME units, so 40 * kMs is forty milliseconds of clock time.
constexpr REFERENCE_TIME kMs = kUnitsPerMillisecond;
// Guards against a lost wake hanging the run; not a speed limit.
constexpr auto kGuard = 10s;

// Counts raises without waking anybody.
struct CountingSignal final : ClockSignal {
  // Tests compare this count against the number of passes in which the advise was due.
  int raised = 0;
  void Raise() override { ++raised; }
};

// Advise(now) raises every one-shot whose time is at or before now and returns the earliest time
// still pending, or kNoAdvise once nothing is left: Advise(99) raises nothing and returns 100,
// Advise(100) raises the advise at 100 and returns 300.
TEST(AdviseScheduler, RaisesOneShotAdvisesWhenDueInTimeOrder) {
  AdviseScheduler scheduler;
  std::vector<int> order;
  // Each raise appends this signal's id to the shared vector, so the vector records the order of
  // raises.
  struct Recording final : ClockSignal {
    Recording(std::vector<int>& order, int id) : order(order), id(id) {}
    std::vector<int>& order;
    int id;
    void Raise() override { order.push_back(id); }
  } late(order, 2), early(order, 1), same(order, 3);
  scheduler.AddOneShot(300, &late);
  scheduler.AddOneShot(100, &early);
  scheduler.AddOneShot(300, &same);
  EXPECT_EQ(scheduler.NextAdviseTime(), 100);

  EXPECT_EQ(scheduler.Advise(99), 100);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(scheduler.Advise(100), 300);  // due exactly at its time
  EXPECT_EQ(order, std::vector<int>{1});
  // Both advises at 300 fall due in this pass, and with nothing left the result is kNoAdvise.
  EXPECT_EQ(scheduler.Advise(1'000), AdviseScheduler::kNoAdvise);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));  // equal times in the order added
  EXPECT_EQ(scheduler.PendingCount(), 0u);
  EXPECT_EQ(scheduler.Advise(2'000), AdviseScheduler::kNoAdvise);
  EXPECT_EQ(order.size(), 3u);  // one-shot: never again
}

// After Advise(1'000) the next time is 1'100; Advise(1'750) raises once for it, then steps by
// whole periods to 1'800, the first time past 1'750. Advise(1'800) is exactly due and moves on to
// 1'900.
TEST(AdviseScheduler, PeriodicAdviseRaisesOncePerPassAndMovesPastNow) {
  AdviseScheduler scheduler;
  CountingSignal tick;
  const DWORD cookie = scheduler.AddPeriodic(1'000, 100, &tick);
  // A zero cookie is how the scheduler refuses an advise, as the next test shows.
  ASSERT_NE(cookie, 0u);
  EXPECT_EQ(scheduler.Advise(999), 1'000);
  EXPECT_EQ(tick.raised, 0);
  EXPECT_EQ(scheduler.Advise(1'000), 1'100);
  EXPECT_EQ(tick.raised, 1);
  // A jump over many periods raises once and lands on the first period
  // after now.
  EXPECT_EQ(scheduler.Advise(1'750), 1'800);
  EXPECT_EQ(tick.raised, 2);
  EXPECT_EQ(scheduler.Advise(1'800), 1'900);
  EXPECT_EQ(tick.raised, 3);
  // Once removed, the advise is not raised even when the time is far past due.
  EXPECT_TRUE(scheduler.Remove(cookie));
  EXPECT_EQ(scheduler.Advise(5'000), AdviseScheduler::kNoAdvise);
  EXPECT_EQ(tick.raised, 3);
}

// Zero comes back for a null signal, a time at or below zero, or a period at or below zero, and
// nothing is queued. Accepted advises get distinct cookies even with identical arguments, and
// Remove returns false for a cookie already removed or never issued.
TEST(AdviseScheduler, RefusesAdvisesThatCanNeverBeRaised) {
  AdviseScheduler scheduler;
  CountingSignal signal;
  EXPECT_EQ(scheduler.AddOneShot(100, nullptr), 0u);
  EXPECT_EQ(scheduler.AddOneShot(0, &signal), 0u);
  EXPECT_EQ(scheduler.AddOneShot(-5, &signal), 0u);
  EXPECT_EQ(scheduler.AddPeriodic(100, 0, &signal), 0u);
  EXPECT_EQ(scheduler.AddPeriodic(100, -1, &signal), 0u);
  EXPECT_EQ(scheduler.AddPeriodic(0, 10, &signal), 0u);
  EXPECT_EQ(scheduler.PendingCount(), 0u);
  const DWORD a = scheduler.AddOneShot(100, &signal);
  const DWORD b = scheduler.AddOneShot(100, &signal);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(scheduler.Remove(a));
  EXPECT_FALSE(scheduler.Remove(a));
  EXPECT_FALSE(scheduler.Remove(12345));
}

// A clock whose private time the test sets, driven by hand.
class SetTimeClock final : public CBaseReferenceClock {
 public:
  explicit SetTimeClock(ReferenceClockSetup setup) : CBaseReferenceClock(nullptr, nullptr, std::move(setup)) {}
  // StopAdviseThread runs here, before the time member is destroyed, since a running advise thread
  // could still call GetPrivateTime.
  ~SetTimeClock() override { StopAdviseThread(); }
  REFERENCE_TIME GetPrivateTime() override { return time.load(); }
  // Atomic because the clock reads it while the test writes it; it starts at 1'000 ms.
  std::atomic<REFERENCE_TIME> time{1'000 * kMs};
};

ReferenceClockSetup ManualSetup(MillisecondCounter* ms = nullptr) {
  ReferenceClockSetup setup;
  setup.milliseconds = ms;
  // With no advise thread, advises are raised only when the test calls RunDueAdvises.
  setup.adviseThread = false;
  return setup;
}

// The counter starts 0x100 below its 32-bit wrap. After advancing 0x200 it reads 0x100, yet clock
// time moves forward by the full 0x200 ms rather than jumping back.
TEST(BaseReferenceClock, DefaultTimeCountsMillisecondsAcrossTheCounterWrap) {
  FakeMilliseconds ms(0xFFFF'FF00u);
  ComPtr<CBaseReferenceClock> clock(new CBaseReferenceClock(nullptr, nullptr, ManualSetup(&ms)));
  REFERENCE_TIME start = 0, later = 0;
  ASSERT_EQ(clock->GetTime(&start), S_OK);
  EXPECT_EQ(start, REFERENCE_TIME{0xFFFF'FF00u} * kMs);
  ms.Advance(0x200);  // wraps to 0x100
  ASSERT_EQ(clock->GetTime(&later), S_OK);
  EXPECT_EQ(later - start, 0x200 * kMs);
}

// When private time drops from 5'000 to 4'000, GetTime returns S_FALSE and reports 5'000, the last
// time given out. It follows private time again once that passes 6'000.
TEST(BaseReferenceClock, TimeNeverRunsBackwards) {
  ComPtr<SetTimeClock> clock(new SetTimeClock(ManualSetup()));
  REFERENCE_TIME t = 0;
  clock->time = 5'000;
  ASSERT_EQ(clock->GetTime(&t), S_OK);
  clock->time = 4'000;
  EXPECT_EQ(clock->GetTime(&t), S_FALSE);
  EXPECT_EQ(t, 5'000);
  clock->time = 6'000;
  EXPECT_EQ(clock->GetTime(&t), S_OK);
  EXPECT_EQ(t, 6'000);
  EXPECT_EQ(clock->GetTime(nullptr), E_POINTER);
}

// A null cookie pointer is E_POINTER; a zero handle, a negative base or offset, a zero total or a
// base of kNoAdvise is E_INVALIDARG. AdvisePeriodic gets a zero period each time, so it is
// E_INVALIDARG except where the null cookie pointer is reported first.
TEST(BaseReferenceClock, RefusesBadAdvises) {
  ComPtr<SetTimeClock> clock(new SetTimeClock(ManualSetup()));
  ClockEvent event;
  DWORD cookie = 7;
  struct Case {
    REFERENCE_TIME base, offset;
    HEVENT handle;
    DWORD* cookie;
    HRESULT expected;
  } cases[] = {
      {100, 0, event.Handle(), nullptr, E_POINTER},
      {100, 0, 0, &cookie, E_INVALIDARG},
      {-1, 0, event.Handle(), &cookie, E_INVALIDARG},
      {100, -1, event.Handle(), &cookie, E_INVALIDARG},
      {0, 0, event.Handle(), &cookie, E_INVALIDARG},
      {AdviseScheduler::kNoAdvise, 1, event.Handle(), &cookie, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clock->AdviseTime(c.base, c.offset, c.handle, c.cookie), c.expected) << c.base << "+" << c.offset;
    EXPECT_EQ(clock->AdvisePeriodic(c.base, 0, c.handle, c.cookie), c.cookie ? E_INVALIDARG : E_POINTER);
  }
  // The cookie began at 7, so refused calls that were given a cookie pointer wrote zero into it.
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(clock->Scheduler().PendingCount(), 0u);
}

// Time 1'000 ms; one-shot due at 1'040, periodic from 1'010 every 20. At 1'030 the periodic is
// raised and stepped to 1'050, so the next due time is the one-shot's 1'040. At 1'040 the one-shot
// fires and 1'050 is next, and at 1'050 the periodic fires again and moves to 1'070.
TEST(BaseReferenceClock, AdvisesFireWhenTheClockReachesThem) {
  ComPtr<SetTimeClock> clock(new SetTimeClock(ManualSetup()));
  ClockEvent once;
  ClockSemaphore periodic;
  DWORD onceCookie = 0, periodicCookie = 0;
  clock->time = 1'000 * kMs;
  ASSERT_EQ(clock->AdviseTime(1'000 * kMs, 40 * kMs, once.Handle(), &onceCookie), S_OK);
  ASSERT_EQ(clock->AdvisePeriodic(1'010 * kMs, 20 * kMs, periodic.Handle(), &periodicCookie), S_OK);
  EXPECT_GE(clock->WakeRequests(), 2u);  // each advise looks at the clock again

  EXPECT_EQ(clock->RunDueAdvises(), 1'010 * kMs);
  EXPECT_FALSE(once.IsRaised());
  clock->time = 1'030 * kMs;  // the period due at 1'030 is the next one: 1'050
  EXPECT_EQ(clock->RunDueAdvises(), 1'040 * kMs);
  EXPECT_EQ(periodic.Count(), 1);
  clock->time = 1'040 * kMs;
  EXPECT_EQ(clock->RunDueAdvises(), 1'050 * kMs);
  EXPECT_TRUE(once.IsRaised());
  EXPECT_EQ(periodic.Count(), 1);
  clock->time = 1'050 * kMs;
  EXPECT_EQ(clock->RunDueAdvises(), 1'070 * kMs);
  EXPECT_EQ(periodic.Count(), 2);

  EXPECT_EQ(clock->Unadvise(onceCookie), S_FALSE);  // fired: gone already
  EXPECT_EQ(clock->Unadvise(periodicCookie), S_OK);
  clock->time = 2'000 * kMs;
  // Far past due, the removed periodic advise raises nothing more.
  clock->RunDueAdvises();
  EXPECT_EQ(periodic.Count(), 2);
}

// The advise thread runs here. Advancing the fake counter an hour and waking the thread is all it
// takes for the advise to fire and leave the scheduler empty.
TEST(BaseReferenceClock, AdviseThreadRaisesWhatFellDueWhenWoken) {
  FakeMilliseconds ms;
  ReferenceClockSetup setup;
  setup.milliseconds = &ms;
  const long before = CUnknown::LiveObjects();
  {
    ComPtr<CBaseReferenceClock> clock(new CBaseReferenceClock(nullptr, nullptr, setup));
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    ClockEvent event;
    DWORD cookie = 0;
    // Due in an hour of clock time; the fake counter gets there at once.
    ASSERT_EQ(clock->AdviseTime(now, 3'600'000 * kMs, event.Handle(), &cookie), S_OK);
    ms.Advance(3'600'000);
    clock->WakeAdviseThread();
    EXPECT_TRUE(event.WaitFor(kGuard));
    EXPECT_EQ(clock->Scheduler().PendingCount(), 0u);
  }
  // Dropping the clock ended its thread and freed it.
  EXPECT_EQ(CUnknown::LiveObjects(), before);
}

// Runs on real time: the one-shot must not fire before now + 5 ms, and the 2 ms periodic must
// raise at least three times before it is removed.
TEST(SystemClock, AdvisesRunOnRealTime) {
  ComPtr<IReferenceClock> clock(new CSystemClock());
  REFERENCE_TIME now = 0;
  ASSERT_EQ(clock->GetTime(&now), S_OK);
  ClockEvent once;
  ClockSemaphore periodic;
  DWORD a = 0, b = 0;
  ASSERT_EQ(clock->AdviseTime(now, 5 * kMs, once.Handle(), &a), S_OK);
  ASSERT_EQ(clock->AdvisePeriodic(now + kMs, 2 * kMs, periodic.Handle(), &b), S_OK);
  EXPECT_TRUE(once.WaitFor(kGuard));
  REFERENCE_TIME after = 0;
  clock->GetTime(&after);
  EXPECT_GE(after, now + 5 * kMs);  // not early
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(periodic.WaitFor(kGuard));
  EXPECT_EQ(clock->Unadvise(b), S_OK);
}

// Two raises of an event are used up by one wait, and Reset clears a pending raise. A semaphore
// keeps one count per raise, and FromHandle returns the very object whose Handle() it is given.
TEST(ClockSignals, EventIsUsedUpByOneWaitAndSemaphoreCounts) {
  ClockEvent event;
  event.Raise();
  event.Raise();
  EXPECT_TRUE(event.WaitFor(0ms));
  EXPECT_FALSE(event.WaitFor(0ms));
  event.Raise();
  event.Reset();
  EXPECT_FALSE(event.IsRaised());

  ClockSemaphore semaphore;
  semaphore.Raise();
  semaphore.Raise();
  EXPECT_TRUE(semaphore.WaitFor(0ms));
  EXPECT_TRUE(semaphore.WaitFor(0ms));
  EXPECT_FALSE(semaphore.WaitFor(0ms));
  EXPECT_EQ(ClockSignal::FromHandle(semaphore.Handle()), &semaphore);
}

}  // namespace
