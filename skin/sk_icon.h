#pragma once

#include <vector>

#include "platform/app/static_control.h"
#include "platform/win/drawing/bitmap.h"
#include "skin/control_window.h"

// A static control showing a 32 x 32 icon through its own transparency,
// over the parent's background. UI thread.

namespace skin {

class SkIcon : public app::StaticControl {
 public:
  SkIcon() = default;

  // Makes the control; the icon it starts with, when any, is shown.
  bool Create(const ControlSetup& setup, win::Bitmap icon = {});
  void SetIcon(win::Bitmap icon);
  bool HasIcon() const { return !images_.empty(); }

 protected:
  void PreSubclassWindow() override;
  void Paint(win::DeviceContext& dc) override;

 private:
  std::vector<win::Bitmap> images_;  // the image list; image 0 is shown
};

}  // namespace skin
