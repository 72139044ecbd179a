#pragma once

#include "platform/app/control.h"

// Class "Static": text aligned by SS_LEFT / SS_CENTER / SS_RIGHT (word
// wrapped), background from WM_CTLCOLORSTATIC. Transparent to the mouse
// unless SS_NOTIFY, which makes clicks STN_CLICKED and double clicks
// STN_DBLCLK. Stable API.

namespace app {

inline constexpr const char* kStaticClass = "Static";

class StaticControl : public Control {
 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
};

}  // namespace app
