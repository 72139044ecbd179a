#pragma once

#include "platform/app/progress_bar.h"
#include "skin/control_window.h"
#include "skin/skin_table.h"

// A progress bar tiled from two skin bitmaps, filled in whole steps of its
// own height. Position and range are the progress bar's own; taking the
// window over leaves it visible and without border. UI thread.

namespace skin {

class SkProgressCtrl : public app::ProgressBar {
 public:
  SkProgressCtrl();

  bool Create(const ControlSetup& setup);

  // The filled length for a client area of this width and height: the
  // position's share of the width, rounded up to whole steps of the height.
  int FillLength(int width, int height) const;

 protected:
  void PreSubclassWindow() override;
  void Paint(win::DeviceContext& dc) override;

 private:
  SharedBitmap back_;
  SharedBitmap fill_;
};

}  // namespace skin
