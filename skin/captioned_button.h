#pragma once

#include "platform/app/image_button.h"
#include "skin/button_caption.h"

// A skinned push button of the image and colour kit whose caption is
// written the way the ripper's captioned skinned buttons write theirs
// (DrawButtonCaption): "Tahoma" 13, centred and word-wrapped (or, for a
// button made with the default-push-button style, left-aligned inside a
// 4 x 1 pixel margin), moved by the pressed offset while pressed, embossed
// while disabled, and otherwise in the kit's colours of the state: the
// focus colours while pressed or focused, the "in" colours while the mouse
// is over it, the "out" colours else. Pictures, border and hover are the
// kit's.
//
// UI thread, as every control.

namespace skin {

class CaptionedButton : public app::ImageButton {
 public:
  static constexpr int kPressedOffset = 1;

  // What the caption would be drawn with now.
  ButtonCaptionState CaptionState() const;

 protected:
  // `rect` is the kit's caption place, already moved while pressed; the
  // caption rules move it themselves, so they start from the client area.
  void DrawCaption(win::DeviceContext& dc, const win::Rect& rect) override;
};

}  // namespace skin
