#include "skin/sk_icon.h"

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

SkIcon::~SkIcon() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool SkIcon::Create(const ControlSetup& setup, win::Bitmap icon) {
  if (!CreateControl(*this, "Static", SeeThrough(setup))) return false;
  if (!icon.IsEmpty()) images_.push_back(std::move(icon));
  return true;
}

void SkIcon::SetIcon(win::Bitmap icon) {
  if (!images_.empty()) images_.erase(images_.begin());
  if (!icon.IsEmpty()) images_.insert(images_.begin(), std::move(icon));
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, true);
}

void SkIcon::OnPaint() {
  win::PaintScope paint(Handle());
  if (images_.empty()) return;
  paint.Dc().DrawIcon({0, 0}, images_.front(), win::Size{32, 32});
}

win::LResult SkIcon::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message == win::WM_PAINT) {
    OnPaint();
    return 0;
  }
  return Window::WindowProc(message, wParam, lParam);
}

}  // namespace skin
