#pragma once

#include "platform/app/image_button.h"

// A row or arrow of the profile picker: the image button kit with its
// mouse entry and exit told to the parent as WM_BUTTON_HOVER (wParam 1 on
// entry, 0 on exit, lParam the control id), which the picker's hover
// scrolling runs on. UI thread.

inline constexpr win::MessageId WM_BUTTON_HOVER = 0x4404;

class PickerRowButton : public app::ImageButton {
 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  bool reportedHover_ = false;
};
