#include "skin/picker_row_button.h"

win::LResult PickerRowButton::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  const win::LResult result = app::ImageButton::OnMessage(message, wParam, lParam);
  // The kit tracks hover itself; the parent hears of each change once.
  const bool hover = IsHover();
  if (hover != reportedHover_ && IsCreated()) {
    reportedHover_ = hover;
    const win::WindowHandle parent = ParentHandle();
    if (parent) win::SendMessage(parent, WM_BUTTON_HOVER, hover ? 1 : 0, static_cast<win::LParam>(Id()));
  }
  return result;
}
