#include "skin/sk_progress_ctrl.h"

#include <algorithm>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

SkProgressCtrl::SkProgressCtrl() : back_(TheSkinTable().progressBack), fill_(TheSkinTable().progressFill) {}

SkProgressCtrl::~SkProgressCtrl() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool SkProgressCtrl::Create(const ControlSetup& setup) {
  ControlSetup plain = setup;
  plain.style = win::WS_VISIBLE;
  if (!CreateControl(*this, "Progress", plain)) return false;
  win::SetWindowExStyle(Handle(), 0);
  return true;
}

void SkProgressCtrl::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  position_ = std::clamp(position_, std::min(lower_, upper_), std::max(lower_, upper_));
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, false);
}

int SkProgressCtrl::SetPos(int position) {
  const int previous = position_;
  position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, false);
  return previous;
}

int SkProgressCtrl::FillLength(int width, int height, int position, int lower, int upper) {
  // An empty range has nothing to show (and must not divide by zero).
  if (upper == lower || height <= 0) return 0;
  const long long filled = static_cast<long long>(width) * (position - lower) / (upper - lower);
  if (filled <= 0) return 0;
  return static_cast<int>((filled + height - 1) / height * height);
}

void SkProgressCtrl::OnPaint() {
  win::PaintScope paint(Handle());
  win::DeviceContext& dc = paint.Dc();
  const win::Rect client = win::GetClientRect(Handle());
  const win::Bitmap& back = BitmapOrEmpty(back_);
  const win::Bitmap& fill = BitmapOrEmpty(fill_);
  if (!back.IsEmpty()) dc.TileBitmap(client, back, {0, 0});
  const int reach = FillLength(client.Width(), client.Height(), position_, lower_, upper_);
  if (fill.IsEmpty() || reach <= 0) return;
  const int step = fill.Width();
  int x = 0;
  for (; x + step < reach; x += step) dc.BitBlt(win::Rect::FromSize(x, 0, step, fill.Height()), fill, {0, 0});
  dc.BitBlt(win::Rect::FromSize(x, 0, reach - x, fill.Height()), fill, {0, 0});
}

win::LResult SkProgressCtrl::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT:
      OnPaint();
      return 0;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace skin
