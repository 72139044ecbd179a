/*
 * Keeps at most one image and paints it at the top-left corner at 32 x 32, in a see-through static
 * control.
 */
#include "skin/sk_icon.h"

#include "platform/win/drawing/device_context.h"

namespace skin {

bool SkIcon::Create(const ControlSetup& setup, win::Bitmap icon) {
  if (!CreateControl(*this, app::kStaticClass, setup)) return false;
  if (!icon.IsEmpty()) images_.push_back(std::move(icon));
  return true;
}

void SkIcon::PreSubclassWindow() { MakeSeeThrough(Handle()); }

void SkIcon::SetIcon(win::Bitmap icon) {
  // Replaces image 0; an empty icon only removes it, so Paint then draws nothing.
  if (!images_.empty()) images_.erase(images_.begin());
  if (!icon.IsEmpty()) images_.insert(images_.begin(), std::move(icon));
  Redraw();
}

void SkIcon::Paint(win::DeviceContext& dc) {
  if (images_.empty()) return;
  dc.DrawIcon({0, 0}, images_.front(), win::Size{32, 32});
}

}  // namespace skin
