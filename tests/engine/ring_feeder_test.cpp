#include "engine/ring_feeder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/sample_rings.h"
#include "engine/wait_signal.h"

namespace {

// Where a value the hooks test changes, as if another thread changed it
// just after the feeder looked: the change notifies the rings' signal, as
// every such change must.
enum class ChangeAt { kAfterRoundsTest, kWhenEmpty, kIdle };

struct ChangeCase {
  const char* name;
  ChangeAt at;
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class CountingWriter : public RingWriter<RingEntry> {
 public:
  bool Open(const RingEntry*, const RingEntry*, std::string&) override { return true; }
  bool Write(const RingEntry& item, bool video, std::int64_t, std::string&) override {
    if (video) pictures.push_back(item.startTime);
    return true;
  }
  std::vector<std::int64_t> pictures;
};

// Hooks whose AfterRound ends the feed once `endAsked` is set; the change
// lands once, at the case's point, right after the feeder's own test.
class LateChangeHooks : public FeedHooks {
 public:
  LateChangeHooks(WaitSignal& signal, ChangeAt at) : signal_(signal), at_(at) {}

  std::atomic<bool> stop{false};  // only to free a feeder that slept through the change

  bool StopAsked() const override { return stop.load(); }
  bool DrainsOnStop() const override { return false; }
  bool Failed() const override { return false; }
  void Fail(const std::string&) override {}
  void Idle() override { ChangeOnce(ChangeAt::kIdle); }
  IdleVerdict WhenEmpty(TimePoint&) override {
    ChangeOnce(ChangeAt::kWhenEmpty);
    return IdleVerdict::WaitForEvent();
  }
  bool AfterRound(bool) override {
    const bool end = endAsked_.load();
    ChangeOnce(ChangeAt::kAfterRoundsTest);
    return !end;
  }

 private:
  void ChangeOnce(ChangeAt at) {
    if (at != at_ || changed_) return;
    changed_ = true;
    endAsked_ = true;
    signal_.Notify();
  }

  WaitSignal& signal_;
  const ChangeAt at_;
  bool changed_ = false;
  std::atomic<bool> endAsked_{false};
};

class RingFeederWakeTest : public ::testing::TestWithParam<ChangeCase> {};

// The feeder waits with both rings empty and no deadline: only a notify can
// wake it. A change that lands anywhere between the round's tests and its
// wait must still end that wait, or a job whose end came at the wrong
// moment never ends.
TEST_P(RingFeederWakeTest, AChangeRightAfterTheFeederLookedEndsItsWait) {
  WaitSignal signal;
  SlotRing<RingEntry> video(signal, 4, 64), audio(signal, 4, 64);
  ASSERT_TRUE(video.Allocate());
  ASSERT_TRUE(audio.Allocate());
  RingEntry picture;
  picture.startTime = 7;
  const std::vector<std::uint8_t> bytes(16, 1);
  ASSERT_TRUE(video.Push(picture, bytes.data(), bytes.size()));

  CountingWriter writer;
  LateChangeHooks hooks(signal, GetParam().at);
  RingFeeder<RingEntry> feeder(video, audio, writer, hooks, SignalWaits::System());
  RingEntry const* first = nullptr;
  RingEntry const* none = nullptr;
  ASSERT_TRUE(feeder.OpenAtGate(first, none));

  std::promise<RingFeeder<RingEntry>::End> ended;
  std::future<RingFeeder<RingEntry>::End> end = ended.get_future();
  std::thread thread([&] { ended.set_value(feeder.Merge()); });
  const bool woke = end.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  if (!woke) {
    hooks.stop = true;
    signal.Notify();
  }
  thread.join();
  EXPECT_TRUE(woke) << "the feeder slept through a change it was notified of";
  EXPECT_EQ(end.get(), RingFeeder<RingEntry>::End::kEnded);
  EXPECT_EQ(writer.pictures, std::vector<std::int64_t>{7});
  EXPECT_EQ(video.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, RingFeederWakeTest,
                         ::testing::Values(ChangeCase{"after_the_round_hook_looked", ChangeAt::kAfterRoundsTest},
                                           ChangeCase{"after_the_idle_verdict", ChangeAt::kWhenEmpty},
                                           ChangeCase{"just_before_the_wait", ChangeAt::kIdle}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
