#pragma once

#include "platform/app/control.h"

// Class "msctls_trackbar32" (TBS_HORZ / TBS_VERT): a channel and a thumb.
// Moves itself on user input and then tells the parent with WM_HSCROLL /
// WM_VSCROLL: TB_PAGEUP/DOWN for clicks on the channel, TB_LINEUP/DOWN for
// arrow keys, TB_TOP/BOTTOM for Home/End, TB_THUMBTRACK while dragging
// (position in the high word), TB_THUMBPOSITION at the release, and
// TB_ENDTRACK after each. TBM_SETPOS / TBM_SETRANGE send nothing.
// Stable API.

namespace app {

inline constexpr const char* kSliderClass = "msctls_trackbar32";

class Slider : public Control {
 public:
  void SetRange(int minimum, int maximum);
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  void SetPageSize(int page) { page_ = std::max(1, page); }
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  bool Vertical() const { return (Style() & TBS_VERT) != 0; }
  win::Rect ThumbRect() const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  void UserMove(int pos, int code);
  int PosAt(win::Point p) const;
  int Length() const;

  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
  int page_ = 20;
  bool dragging_ = false;
};

}  // namespace app
