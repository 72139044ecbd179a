/*
 * Fades a bitmap into the control. SetBitmap stops any running fade, numbers a new one, loads the
 * picture and starts a worker thread that posts one step message per alpha value. The UI thread
 * blends each step it receives straight onto the client area, and Paint shows the whole picture
 * only once the done message has arrived. The fade number lets the UI thread drop steps a
 * cancelled fade had already queued. StopFade is the one place that ends the worker, and it joins
 * it before the next one starts.
 */
#include "skin/alpha_ctrl.h"

#include <chrono>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

// The worker is stopped and joined before the window goes, so it cannot post to a destroyed
// handle.
CAlphaCtrl::~CAlphaCtrl() {
  StopFade();
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool CAlphaCtrl::Create(const ControlSetup& setup) { return CreateControl(*this, app::kStaticClass, setup); }

// Wakes the worker from its paced wait and joins it. It then clears stop_ so that the next
// worker's waits are not cut short at once.
void CAlphaCtrl::StopFade() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  stop_ = false;
}

int CAlphaCtrl::SetBitmap(int resourceId, unsigned stepDelayMs) {
  // Joining here leaves worker_ unjoinable, so assigning a new thread to it below is allowed.
  StopFade();
  // Steps the old fade posted but the UI thread has not yet handled now carry a stale number and
  // are dropped.
  ++fade_;
  bitmap_ = win::Bitmap();
  done_ = false;
  steps_drawn_ = 0;
  win::Bitmap loaded = win::LoadBitmapResource(resourceId);
  // On failure the bitmap stays empty, so HasBitmap is false and any late step is ignored.
  if (loaded.IsEmpty()) return 0;
  bitmap_ = std::move(loaded);
  resource_id_ = resourceId;
  delay_ms_ = stepDelayMs;
  if (IsCreated()) {
    // The control takes the picture's size where it stands.
    const win::Rect at = win::GetWindowRectInParent(Handle());
    win::MoveWindow(Handle(), at.left, at.top, bitmap_.Width(), bitmap_.Height(), true);
  }
  worker_ = std::thread(&CAlphaCtrl::FadeInThread, this, Handle(), fade_, stepDelayMs);
  return 1;
}

void CAlphaCtrl::FadeInThread(WindowHandle window, std::uint64_t fade, unsigned delayMs) {
  // Alpha 0, 5, …, 255 gives 52 steps, about 5.2 s at the default 100 ms delay. A failed post, for
  // example because the window is gone, ends the worker silently.
  for (int alpha = 0; alpha <= 255; alpha += kAlphaStep) {
    if (!win::PostMessage(window, kFadeStepMessage, static_cast<win::WParam>(fade), alpha)) return;
    std::unique_lock lock(mutex_);
    // The predicate makes a stop request return at once, even one made before the wait began.
    if (wake_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stop_; })) return;
  }
  win::PostMessage(window, kFadeStepMessage, static_cast<win::WParam>(fade), kFadeDone);
}

void CAlphaCtrl::OnFadeStep(std::uint64_t fade, LParam alpha) {
  // Both the number check and the empty check drop steps that no longer belong to the shown
  // picture.
  if (fade != fade_ || bitmap_.IsEmpty()) return;
  if (alpha == kFadeDone) {
    done_ = true;
    return;
  }
  // Each step blends over the ones before, as the fade always has.
  win::ClientDC client(Handle());
  const win::Rect whole{0, 0, bitmap_.Width(), bitmap_.Height()};
  client.Dc().AlphaBlend(whole, bitmap_, whole, static_cast<std::uint8_t>(alpha));
  ++steps_drawn_;
}

void CAlphaCtrl::Paint(win::DeviceContext& dc) {
  // Until the done message arrives, a repaint draws nothing; the partial fade exists only as
  // pixels already blended on screen.
  if (done_ && !bitmap_.IsEmpty()) dc.DrawBitmap(bitmap_, {0, 0});
}

LResult CAlphaCtrl::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case kFadeStepMessage:
      OnFadeStep(static_cast<std::uint64_t>(wParam), lParam);
      return 0;
    case win::WM_DESTROY:
      // The fade ends with the window, not later.
      StopFade();
      break;
    default:
      break;
  }
  return StaticControl::OnMessage(message, wParam, lParam);
}

}  // namespace skin
