#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ripper/rip_engine.h"
#include "tests/ripper/fake_encoders.h"

// A rip engine in the middle of ripping title 2 (Title domain, rip end at
// 100 s) with waits the test drives: every wait calls `onSleep` (default:
// nothing, so waits pass at once) and the stall clock moves only when the
// test moves it, or, with waitsMoveTheClock, by 10 ms a wait with a limit.
class RipEngineTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 352, kHeight = 288;
  static constexpr int kPictureBytes = kWidth * kHeight * 3 / 2;
  static constexpr std::int64_t kFrame = 400'000;  // 25 a second

  RipEngineTest() : engine(state, Waits()) {}

  void SetUp() override {
    ASSERT_TRUE(engine.AllocFrameRings());
    engine.ResetFrameRings();
    engine.SetDiscOpen(true);
    engine.SetShownTitle(2);
    engine.SetShownDomain(kDvdDomainTitle);
    state.rippedTitle = 2;
    state.rippedDomain = kDvdDomainTitle;
    state.ripEnd = 100;
    state.ripPosition = 0;
    engine.ripping = 1;
  }
  void TearDown() override { engine.StopFeeder(); }

  RipWaits Waits() {
    RipWaits waits;
    waits.now = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); };
    // A wait on the engine's signal counts as a sleep and returns at once;
    // when the test lets it, one with a limit moves the clock by 10 ms.
    waits.wait = [this](const WaitSignal&, std::uint64_t, std::chrono::milliseconds span) {
      if (waitsMoveTheClock && span != kWaitForever) nowMs += std::min<long long>(span.count(), 10);
      Slept();
    };
    return waits;
  }
  void Slept() {
    sleeps.fetch_add(1);
    std::function<void()> action;
    {
      std::lock_guard lock(hookLock);
      action = onSleep;
    }
    if (action) action();
  }
  void OnSleep(std::function<void()> action) {
    std::lock_guard lock(hookLock);
    onSleep = std::move(action);
  }

  int Frame(std::int64_t second, int width = kWidth, int height = kHeight) {
    picture.resize(static_cast<std::size_t>(std::max(width * height * 3 / 2, 1)), 0x40);
    return engine.OnVideoFrame(width, height, 0, second, picture.data());
  }
  int Sound(std::int64_t time, int channels = 2, int samples = 1152) {
    sound.resize(static_cast<std::size_t>(std::max(channels * samples * 2, 1)), 0x10);
    return engine.OnAudioSamples(channels, 48000, samples, time, sound.data());
  }
  void SetPaused(bool paused) { engine.SetPaused(paused); }

  // A feed of title 2 for `row`, its posts recorded.
  RipFeedJob Job(RipWriterKind kind = RipWriterKind::kSarvex, int row = 3) {
    RipWriterSetup setup;
    setup.settings.Reset();
    setup.settings.outputPath = "/out/MOVIE/Title02.mp4";
    setup.settings.width = 320;
    setup.settings.height = 240;
    setup.dvdFrameRate = 25;
    setup.titleName = "Title02";
    setup.programFolder = "/opt/velk/";
    RipFeedJob job;
    job.writer = RipWriter::Make(kind, {&encoders, nullptr}, setup);
    job.row = row;
    job.post = [this](int code, int argument) {
      std::lock_guard lock(hookLock);
      posts.emplace_back(code, argument);
    };
    return job;
  }
  std::vector<std::pair<int, int>> Posts() {
    std::lock_guard lock(hookLock);
    return posts;
  }
  // Starts the feed and waits for its end (the test arranged how it ends).
  void RunToEnd(RipFeedJob job) {
    engine.StartFeeder(std::move(job));
    engine.feederDone.WaitUntilSet();
  }

  RIP_STATE state;
  FakeEncoders encoders;
  std::atomic<int> sleeps{0};
  std::atomic<long long> nowMs{0};
  std::atomic<bool> waitsMoveTheClock{false};
  std::mutex hookLock;
  std::function<void()> onSleep;
  std::vector<std::pair<int, int>> posts;
  std::vector<char> picture, sound;
  RipEngine engine;
};
