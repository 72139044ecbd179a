#pragma once

#include <atomic>

#include "platform/dshow/runtime/millisecond_counter.h"

// A millisecond counter that moves only when the test says so.
class FakeMilliseconds final : public MillisecondCounter {
 public:
  explicit FakeMilliseconds(DWORD start = 1'000) : now_(start) {}
  DWORD Now() override { return now_.load(); }
  void Advance(LONG ms) { now_ += static_cast<DWORD>(ms); }
  void Set(DWORD ms) { now_ = ms; }

 private:
  std::atomic<DWORD> now_;
};
