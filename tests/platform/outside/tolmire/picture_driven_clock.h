#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "ripper/virtual_clock.h"
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"

namespace dvd_test {

// Drives a graph's virtual clock as a rip does: each picture the recorder
// takes moves it, and a thread pushes it on to the graph's next advise as
// soon as one is set. The pictures then come as fast as this machine
// decodes them and never later than the clock, however slow the machine
// is, so what a test sees of their times is the graph's own.
class PictureDrivenClock {
 public:
  explicit PictureDrivenClock(CVirtualClock& clock) : clock_(clock) {
    clock_.SetAdviseSignal(&advised_);
    clock_.SetMode(CVirtualClock::kVirtual);
    Recorder::Instance().SetOnPicture([this](const Picture& p) {
      clock_.OnFrameTime(p.first, p.second);
      advised_.Notify();
    });
    pusher_ = std::thread([this] {
      while (!stop_) {
        const std::uint64_t seen = advised_.Generation();
        clock_.CatchUpToAdvise();
        // The limit only bounds a wait that a clock moving by itself ends.
        advised_.WaitChange(seen, std::chrono::milliseconds(10));
      }
    });
  }
  // The graph's threads no longer reach this once it returns.
  ~PictureDrivenClock() {
    Recorder::Instance().SetOnPicture(nullptr);
    clock_.SetAdviseSignal(nullptr);
    stop_ = true;
    advised_.Notify();
    pusher_.join();
  }
  PictureDrivenClock(const PictureDrivenClock&) = delete;
  PictureDrivenClock& operator=(const PictureDrivenClock&) = delete;

 private:
  CVirtualClock& clock_;
  WaitSignal advised_;
  std::atomic<bool> stop_{false};
  std::thread pusher_;
};

}  // namespace dvd_test
