/*
 * Writes a skinned push button's caption. It centres the word-wrapped text by measuring it first,
 * or leaves default-push-style buttons left-aligned in a margin. Disabled captions are embossed,
 * and enabled ones take the colour pair that matches the state.
 */
#include "skin/button_caption.h"

#include "platform/win/drawing/text_layout.h"

namespace skin {

void DrawButtonCaption(win::DeviceContext& dc, const std::string& caption, win::Rect rect,
                       const ButtonCaptionState& state) {
  const win::Font previous = dc.SelectFont(win::Font{"Tahoma", 13, win::FW_NORMAL});
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  // Only centred captions shift while pressed; a default-push-style caption stays where it is.
  if (state.pressed && !state.defaultPushStyle) rect = rect.Offset(state.pressedOffset, state.pressedOffset);
  if (!state.defaultPushStyle) {
    // Centre the word-wrapped block in the caption rectangle.
    win::Rect measured = rect;
    // DT_CALCRECT measures into `measured` without drawing. Example: a 100 x 40 rect with a 60 x
    // 16 text block gives dx 20 and dy 12, so the block is drawn at (left+20, top+12).
    dc.DrawText(caption, measured, win::DT_WORDBREAK | win::DT_CENTER | win::DT_CALCRECT);
    const int dx = (rect.Width() - measured.Width()) / 2;
    const int dy = (rect.Height() - measured.Height()) / 2;
    rect = win::Rect::FromSize(rect.left + dx, rect.top + dy, measured.Width(), measured.Height());
  }
  // The highlight copy goes one pixel down and right first, and the grey copy is drawn over it,
  // which gives the embossed look.
  if (!state.enabled) {
    dc.SetTextColor(kHighlightColor);
    dc.DrawText(caption, rect.Offset(1, 1), win::DT_WORDBREAK | win::DT_CENTER);
    dc.SetTextColor(kShadowColor);
    dc.DrawText(caption, rect, win::DT_WORDBREAK | win::DT_CENTER);
  } else {
    // Pressed or focused wins over hover, and hover wins over the normal colours.
    const ButtonColors& colors = state.pressed || state.focused ? state.focusColors
                                 : state.hover                  ? state.hoverColors
                                                                : state.normal;
    dc.SetTextColor(colors.text);
    dc.SetBkColor(colors.back);
    if (state.defaultPushStyle) {
      const win::Rect inner{rect.left + 4, rect.top + 1, rect.right - 4, rect.bottom - 1};
      dc.DrawText(caption, inner, win::DT_WORDBREAK | win::DT_LEFT);
    } else {
      // The centred block is drawn one pixel larger on every side than the measured size.
      dc.DrawText(caption, rect.Inflate(1, 1), win::DT_WORDBREAK | win::DT_CENTER);
    }
  }
  // The font selected on entry is put back, so the caller's context comes back unchanged.
  dc.SelectFont(previous);
}

}  // namespace skin
