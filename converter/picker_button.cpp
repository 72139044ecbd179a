/*
 * The caption goes on one vertically centred line, 8 pixels in from the left and stopping 24 short
 * of the right edge.
 */
#include "converter/picker_button.h"

void PickerButton::DrawCaption(win::DeviceContext& dc, const win::Rect& rect) {
  const win::Rect area{rect.left + kTextIndent, rect.top, rect.right - kArrowWidth, rect.bottom};
  dc.DrawText(Text(), area, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
}
