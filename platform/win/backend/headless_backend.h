#pragma once

#include <atomic>

#include "platform/win/backend/display_backend.h"

namespace win {

// Windows kept off screen: nothing is shown, the composed surfaces are the
// result. A virtual screen puts the calling thread's visible top-level
// windows together the way a compositor would, for looking at popups over
// their owners and at fades.
class HeadlessBackend : public DisplayBackend {
 public:
  explicit HeadlessBackend(Size screen = {1920, 1080}) : screen_(screen) {}

  std::string Name() const override { return "headless"; }
  Rect ScreenRect() const override { return Rect{0, 0, screen_.cx, screen_.cy}; }
  void TopLevelCreated(WindowHandle) override {}
  void TopLevelChanged(WindowHandle) override {}
  void TopLevelDestroyed(WindowHandle) override {}
  void Present(WindowHandle, const Bitmap&, const Rect&) override { ++presents_; }

  int PresentCount() const { return presents_.load(); }

  // Opaque black screen; each visible top-level window bottom to top, cut
  // to its shape, its colour key made a hole, blended at its opacity.
  Bitmap ComposeScreen() const;

 private:
  Size screen_;
  std::atomic<int> presents_{0};
};

}  // namespace win
