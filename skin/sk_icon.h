#pragma once

#include <vector>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/windows/window.h"
#include "skin/control_window.h"

// A 32 x 32 icon drawn through its own transparency.

namespace skin {

class SkIcon : public win::Window {
 public:
  SkIcon() = default;
  ~SkIcon() override;

  // Makes the control; the icon it starts with, when any, is shown.
  bool Create(const ControlSetup& setup, win::Bitmap icon = {});
  void SetIcon(win::Bitmap icon);
  bool HasIcon() const { return !images_.empty(); }

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void OnPaint();
  std::vector<win::Bitmap> images_;  // the image list; image 0 is shown
};

}  // namespace skin
