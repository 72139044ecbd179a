#pragma once

#include "platform/app/scroll_bar.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/geometry.h"
#include "skin/skin_table.h"
#include "skin/control_window.h"

// A vertical scroll bar drawn from a skin bitmap, made at run time by the
// drop-down list. Position, range and page are the scroll bar's own, in the
// owner's units (item counts x 100): the range runs from 0 to Range() - 1,
// so the position stays within 0 .. Range() - Page(). Unlike the plain
// scroll bar it moves itself: each change the user makes is posted to the
// parent as WM_SKSCROLLPOS. UI thread.

namespace skin {

class SkScrollBar : public app::ScrollBar {
 public:
  SkScrollBar() = default;

  // Position 0, not dragging; a visible vertical bar with id 0.
  bool Create(int x, int y, int width, int height, int range, int page, win::WindowHandle parent);

  // SetPos, then posts WM_SKSCROLLPOS to the parent and repaints.
  void SetPosAndNotify(int pos);
  int Range() const { return Maximum() - Minimum() + 1; }
  bool Dragging() const { return dragging_; }

  void SetColors(win::COLORREF light, win::COLORREF dark) {
    light_ = light;
    dark_ = dark;
  }
  void SetBitmap(SharedBitmap bitmap) { bitmap_ = std::move(bitmap); }

  // Thumb top and length for a client height.
  int ThumbTop(int height) const;
  int ThumbLength(int height) const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  void OnLButtonDown(win::Point at);
  void OnMouseMove(win::Point at);

  int x_ = 0;  // place in the parent, to continue its background tiles
  int y_ = 0;
  bool dragging_ = false;
  int last_drag_y_ = 0;  // screen
  win::COLORREF light_ = 0;
  win::COLORREF dark_ = 0;
  SharedBitmap bitmap_;
};

}  // namespace skin
