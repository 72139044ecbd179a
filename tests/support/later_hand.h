#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/popup_menu.h"
#include "platform/app/wnd.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

// A user's hand inside a nested loop: the action given to Then runs from
// whatever loop pumps next (a popup menu's, a modal dialog's), where the
// test itself is blocked in the call that opened it.
class LaterHand : public app::Wnd {
 public:
  LaterHand() { EXPECT_TRUE(CreateEx("LaterHand", "", win::WS_POPUP, 0, {0, 0, 1, 1}, 0)); }
  void Then(std::function<void()> action) {
    action_ = std::move(action);
    Post(kRunMessage, 0, 0);
  }

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == kRunMessage && action_) {
      auto action = std::move(action_);
      action();
      return 0;
    }
    return Wnd::OnMessage(message, wParam, lParam);
  }

 private:
  static constexpr win::MessageId kRunMessage = win::WM_USER + 7;
  std::function<void()> action_;
};

// The framework's popup menus on show: the root first, then its open
// submenus from left to right.
inline std::vector<win::WindowHandle> ShownMenus() {
  std::vector<win::WindowHandle> menus;
  for (win::WindowHandle top : win::GetTopLevelWindows())
    if (win::GetClassName(top) == app::kMenuClass && win::IsWindowVisible(top)) menus.push_back(top);
  std::sort(menus.begin(), menus.end(),
            [](auto a, auto b) { return win::GetWindowRect(a).left < win::GetWindowRect(b).left; });
  return menus;
}
