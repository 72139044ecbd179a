#include "skin/sk_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "skin/sk_messages.h"

namespace skin {

namespace {

int FloorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

}  // namespace

SkScrollBar::~SkScrollBar() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool SkScrollBar::Create(int x, int y, int width, int height, int range, int page, win::WindowHandle parent) {
  x_ = x;
  y_ = y;
  range_ = range;
  page_ = page;
  position_ = 0;
  dragging_ = false;
  win::CreateParams params;
  params.className = "Button";
  params.style = win::WS_CHILD | win::WS_VISIBLE;
  params.rect = win::Rect::FromSize(x, y, width, height);
  params.parent = parent;
  return Window::Create(params);
}

void SkScrollBar::SetPos(int pos) {
  position_ = std::min(pos, range_ - page_);
  if (position_ < 0) position_ = 0;
}

void SkScrollBar::SetPosAndNotify(int pos) {
  SetPos(pos);
  const win::WindowHandle parent = win::GetParent(Handle());
  if (parent) win::PostMessage(parent, WM_SKSCROLLPOS, static_cast<win::WParam>(position_), static_cast<win::LParam>(Handle()));
  Repaint();
}

int SkScrollBar::ThumbTop(int height) const {
  if (range_ <= 0) return 5;
  return static_cast<int>(static_cast<double>(position_) / range_ * (height - 10)) + 5;
}

int SkScrollBar::ThumbLength(int height) const {
  if (range_ <= 0) return height - 9;
  return static_cast<int>(static_cast<double>(height - 9) * page_ / range_);
}

void SkScrollBar::Repaint() {
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, false);
}

void SkScrollBar::OnLButtonDown(win::Point at) {
  const int height = win::GetClientRect(Handle()).Height();
  const int top = ThumbTop(height);
  const int length = ThumbLength(height);
  if (at.y > top + length + 3) {
    SetPosAndNotify(position_ + page_);
  } else if (at.y > top - 3) {
    dragging_ = true;
    last_drag_y_ = win::ClientToScreen(Handle(), at).y;
    Repaint();
  } else {
    SetPosAndNotify(position_ - page_);
  }
  win::SetCapture(Handle());
}

void SkScrollBar::OnMouseMove(win::Point at) {
  if (!dragging_) return;
  const int y = win::ClientToScreen(Handle(), at).y;
  const int dy = y - last_drag_y_;
  if (dy == 0) return;
  const int height = win::GetClientRect(Handle()).Height();
  const int track = height - 16;
  const int step = track > 0 ? static_cast<int>(std::floor(static_cast<double>(range_) * dy / track)) : 0;
  SetPosAndNotify(position_ + step);
  last_drag_y_ = y;
}

void SkScrollBar::Draw(win::DeviceContext& dc) {
  const win::Rect client = win::GetClientRect(Handle());
  const int w = client.Width();
  const int bottom = client.Height() - 1;
  const win::Bitmap& bitmap = BitmapOrEmpty(bitmap_);
  const auto saved = dc.Save();
  if (!bitmap.IsEmpty()) {
    // The tiles continue the parent's grid, so the bar blends into the list.
    dc.IntersectClipRect(client.Inflate(-1, -1));
    const int bw = bitmap.Width();
    const int bh = bitmap.Height();
    dc.TileBitmap(client, bitmap, {FloorDiv(x_, bw) * bw - x_, FloorDiv(y_, bh) * bh - y_});
  }
  dc.Restore(saved);
  dc.FillRect(win::Rect{0, 0, w, 1}, dark_);
  dc.FillRect(win::Rect{0, 0, 1, bottom + 1}, dark_);
  dc.FillRect(win::Rect{w - 1, 0, w, bottom + 1}, light_);
  dc.FillRect(win::Rect{0, bottom, w, bottom + 1}, light_);

  const int top = ThumbTop(bottom);
  const int length = ThumbLength(bottom);
  const win::COLORREF raised = dragging_ ? dark_ : light_;
  const win::COLORREF sunk = dragging_ ? light_ : dark_;
  const win::Rect thumb{1, top - 4, w - 2, top + length + 4};
  dc.FillRect(win::Rect{thumb.left, thumb.top, thumb.right, thumb.top + 1}, raised);
  dc.FillRect(win::Rect{thumb.left, thumb.top, thumb.left + 1, thumb.bottom}, raised);
  dc.FillRect(win::Rect{thumb.right, thumb.top, thumb.right + 1, thumb.bottom + 1}, sunk);
  dc.FillRect(win::Rect{thumb.left, thumb.bottom, thumb.right + 1, thumb.bottom + 1}, sunk);
  if (!bitmap.IsEmpty()) {
    dc.IntersectClipRect(win::Rect{2, top - 3, w - 2, top + length + 3});
    dc.TileBitmap(win::Rect{2, top - 3, w - 2, top + length + 3}, bitmap, {0, top - 3});
    dc.Restore(saved);
  }
  const int middle = top + length / 2;
  for (int i = 0; i < 6; ++i)
    dc.FillRect(win::Rect{2, middle - 2 + i, w - 2, middle - 1 + i}, i % 2 == 0 ? light_ : dark_);
}

win::LResult SkScrollBar::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT: {
      win::PaintScope paint(Handle());
      Draw(paint.Dc());
      return 0;
    }
    case win::WM_KEYDOWN:
      if (wParam == win::VK_PRIOR) {
        SetPosAndNotify(position_ - page_);
      } else if (wParam == win::VK_NEXT) {
        SetPosAndNotify(position_ + page_);
      } else if (const win::WindowHandle parent = win::GetParent(Handle())) {
        win::PostMessage(parent, win::WM_KEYDOWN, wParam, lParam);
      }
      return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      OnLButtonDown(win::PointFromParam(lParam));
      return 0;
    case win::WM_MOUSEMOVE:
      OnMouseMove(win::PointFromParam(lParam));
      return 0;
    case win::WM_LBUTTONUP:
      dragging_ = false;
      Repaint();
      if (win::GetCapture() == Handle()) win::ReleaseCapture();
      return 0;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace skin
