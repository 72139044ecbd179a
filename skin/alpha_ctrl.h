#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/app/static_control.h"
#include "platform/win/drawing/bitmap.h"
#include "skin/control_window.h"

// A static control that fades a bitmap in. A worker paces the fade and
// posts each step; the control draws the steps on its own (UI) thread. A
// new bitmap cancels the fade in progress, and the worker never outlives
// the control. UI thread, but for the worker.

namespace skin {

class CAlphaCtrl : public app::StaticControl {
 public:
  static constexpr unsigned kDefaultDelayMs = 100;
  static constexpr int kAlphaStep = 5;
  // Private message from the worker: wParam = fade number, lParam = the
  // step's alpha, or kFadeDone after the last one.
  static constexpr MessageId kFadeStepMessage = 0x0400 + 0x1A0;
  static constexpr LParam kFadeDone = -1;

  CAlphaCtrl() = default;
  ~CAlphaCtrl() override;

  bool Create(const ControlSetup& setup);

  // 0 when the bitmap resource cannot be loaded (no fade then, and no
  // bitmap); else starts the fade and returns 1.
  int SetBitmap(int resourceId, unsigned stepDelayMs);

  bool Done() const { return done_.load(); }
  bool HasBitmap() const { return !bitmap_.IsEmpty(); }
  int ResourceId() const { return resource_id_; }
  unsigned StepDelay() const { return delay_ms_; }
  // Steps drawn by the current fade.
  int StepsDrawn() const { return steps_drawn_; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  void StopFade();
  void FadeInThread(WindowHandle window, std::uint64_t fade, unsigned delayMs);
  void OnFadeStep(std::uint64_t fade, LParam alpha);

  win::Bitmap bitmap_;
  int resource_id_ = 0;
  unsigned delay_ms_ = kDefaultDelayMs;
  std::atomic<bool> done_{false};
  int steps_drawn_ = 0;
  std::uint64_t fade_ = 0;  // the current fade's number; stale steps are dropped

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

}  // namespace skin
