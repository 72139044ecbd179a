/*
 * Draws a picture button whose picture follows its state and whose window region follows a mask
 * bitmap. SetSkin and SetTextColor store their values and repaint only once the window exists;
 * before that, PreSubclassWindow applies the stored mask when the control is attached. Paint reads
 * the stored pictures on each repaint.
 */
#include "skin/cx_skin_button.h"

#include <string_view>

#include "platform/app/control.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/window_placement.h"

void CxSkinButton::SetSkin(win::Bitmap normal, win::Bitmap down, win::Bitmap over, win::Bitmap mask) {
  normal_ = std::move(normal);
  down_ = std::move(down);
  over_ = std::move(over);
  mask_ = std::move(mask);
  if (IsCreated()) {
    ApplyShape();
    Redraw();
  }
}

void CxSkinButton::SetTextColor(win::COLORREF color) {
  text_color_ = color;
  if (IsCreated()) Redraw();
}

CxSkinButton::Face CxSkinButton::ShownFace() const {
  // Checked counts only for the two check-box kinds, and pressed or checked outranks hover.
  const bool checked = (Kind() == app::BS_AUTOCHECKBOX || Kind() == app::BS_CHECKBOX) && GetCheck() == app::BST_CHECKED;
  if (IsPushed() || checked) return Face::kDown;
  if (IsHover()) return Face::kOver;
  return Face::kNormal;
}

void CxSkinButton::PreSubclassWindow() {
  ImageButton::PreSubclassWindow();
  ApplyShape();
}

void CxSkinButton::ApplyShape() {
  // An empty mask removes any region set before, so the button turns rectangular again.
  if (mask_.IsEmpty()) {
    win::SetWindowRgn(Handle(), std::nullopt);
    return;
  }
  win::SetWindowRgn(Handle(), win::BitmapToRegion(mask_));
}

void CxSkinButton::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  // A disabled button always shows the normal picture, with its caption in gray text.
  const Face face = IsEnabled() ? ShownFace() : Face::kNormal;
  const win::Bitmap* picture = &normal_;
  if (face == Face::kDown && !down_.IsEmpty()) picture = &down_;
  if (face == Face::kOver && !over_.IsEmpty()) picture = &over_;
  if (!picture->IsEmpty()) dc.DrawBitmap(*picture, {0, 0});
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.SelectFont(GetFont());
  dc.SetTextColor(IsEnabled() ? text_color_ : app::colors::kGrayText);
  DrawCaption(dc, face == Face::kDown ? client.Offset(1, 1) : client);
}

void CxSkinButton::DrawCaption(win::DeviceContext& dc, const win::Rect& rect) {
  const std::string text = Text();
  // Example: "  OK " gives first 2 and last 3, so "OK" is drawn; a caption of blanks only draws
  // nothing.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::size_t last = text.find_last_not_of(' ');
  const std::string_view visible = std::string_view(text).substr(first, last - first + 1);
  dc.DrawText(visible, rect, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX);
}
