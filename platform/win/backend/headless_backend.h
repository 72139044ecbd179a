#pragma once

#include <atomic>
#include <optional>

#include "platform/win/backend/display_backend.h"

namespace win {

// Windows kept off screen: nothing is shown, the composed surfaces are the
// result. A virtual screen puts the calling thread's visible top-level
// windows together the way a compositor would, for looking at popups over
// their owners and at fades. Its work area is the whole screen unless a
// test reserves part of it, as a desktop's panel does.
class HeadlessBackend : public DisplayBackend {
 public:
  explicit HeadlessBackend(Size screen = {1920, 1080}) : screen_(screen) {}

  std::string Name() const override { return "headless"; }
  Rect ScreenRect() const override { return Rect{0, 0, screen_.cx, screen_.cy}; }
  Rect WorkArea() const override { return work_area_.value_or(ScreenRect()); }
  // None: the whole screen again. Set on the windows' thread.
  void SetWorkArea(std::optional<Rect> area) { work_area_ = area; }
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
  std::optional<Rect> work_area_;
  std::atomic<int> presents_{0};
};

}  // namespace win
