#pragma once

#include "platform/win/windows/window.h"
#include "skin/control_window.h"
#include "skin/skin_table.h"

// A progress bar tiled from two skin bitmaps, filled in whole steps of its
// own height.

namespace skin {

class SkProgressCtrl : public win::Window {
 public:
  SkProgressCtrl();
  ~SkProgressCtrl() override;

  // Makes the control visible and borderless, whatever the setup's style.
  bool Create(const ControlSetup& setup);

  // Position and range as a progress control keeps them: the position
  // stays within the range.
  void SetRange(int lower, int upper);
  int SetPos(int position);  // returns the previous position
  int GetPos() const { return position_; }
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }

  // The filled length for a client area of this width and height.
  static int FillLength(int width, int height, int position, int lower, int upper);

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void OnPaint();

  SharedBitmap back_;
  SharedBitmap fill_;
  int lower_ = 0;
  int upper_ = 100;
  int position_ = 0;
};

}  // namespace skin
