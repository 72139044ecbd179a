#pragma once

#include <string>

#include "platform/app/image_button.h"
#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/color.h"

// The skinned picture button of the programs' windows: one picture for each
// state (normal; down while pressed, and while checked in check-box mode;
// over while the mouse is on it), an optional mask whose non-magenta pixels
// are the button's shape (outside it the button neither draws nor takes the
// mouse), and the caption written over the picture. Pictures are drawn at
// their own size from the button's corner.
//
// The programs pad captions with leading blanks to clear an emblem a
// picture might carry; ours carry none, so the caption is centred by its
// visible characters. The window text keeps the blanks.
//
// UI thread, like every control. Stable API: the message box, the main
// windows and the small dialogs of both programs use it.

class CxSkinButton : public app::ImageButton {
 public:
  CxSkinButton() = default;

  // Any picture may be empty: down and over fall back to normal. An empty
  // mask leaves the button rectangular. May be called before or after the
  // button is created.
  void SetSkin(win::Bitmap normal, win::Bitmap down, win::Bitmap over, win::Bitmap mask = {});
  void SetTextColor(win::COLORREF color);

  enum class Face { kNormal, kDown, kOver };
  // The picture that shows now.
  Face ShownFace() const;

 protected:
  void PreSubclassWindow() override;
  void Paint(win::DeviceContext& dc) override;
  void DrawCaption(win::DeviceContext& dc, const win::Rect& rect) override;

 private:
  void ApplyShape();

  win::Bitmap normal_;
  win::Bitmap down_;
  win::Bitmap over_;
  win::Bitmap mask_;
  win::COLORREF text_color_ = win::RGB(0, 0, 0);
};
