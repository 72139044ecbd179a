#pragma once

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"
#include "skin/skin_table.h"

// A vertical scroll bar drawn from a skin bitmap, made at run time by the
// drop-down list. Position, range and page are in the owner's units (item
// counts x 100); each change the user makes is posted to the parent as
// WM_SKSCROLLPOS.

namespace skin {

class SkScrollBar : public win::Window {
 public:
  SkScrollBar() = default;
  ~SkScrollBar() override;

  bool Create(int x, int y, int width, int height, int range, int page, win::WindowHandle parent);

  void SetPos(int pos);
  void SetPosAndNotify(int pos);
  int Pos() const { return position_; }
  int Range() const { return range_; }
  int Page() const { return page_; }
  bool Dragging() const { return dragging_; }

  void SetColors(win::COLORREF light, win::COLORREF dark) {
    light_ = light;
    dark_ = dark;
  }
  void SetBitmap(SharedBitmap bitmap) { bitmap_ = std::move(bitmap); }

  // Thumb top and length for a client height.
  int ThumbTop(int height) const;
  int ThumbLength(int height) const;

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void Repaint();
  void Draw(win::DeviceContext& dc);
  void OnLButtonDown(win::Point at);
  void OnMouseMove(win::Point at);

  int x_ = 0;
  int y_ = 0;
  int position_ = 0;
  int range_ = 0;
  int page_ = 0;
  bool dragging_ = false;
  int last_drag_y_ = 0;  // screen
  win::COLORREF light_ = 0;
  win::COLORREF dark_ = 0;
  SharedBitmap bitmap_;
};

}  // namespace skin
