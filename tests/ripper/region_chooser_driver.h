#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/app/dialog.h"
#include "platform/app/wnd.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/region_dlg.h"

// What the region chooser's tests do as a user would: run an action from
// inside the chooser's modal loop, find the chooser that runs, click and
// press keys through the window layer's input routing.
namespace region_chooser {

inline std::filesystem::path RipperSkin() {
  return std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper";
}

// Pictures for people to look at: build/screenshots/ripper/NAME.png.
inline std::filesystem::path ShotPath(const std::string& name) {
  const auto folder = win::ProgramFolder().parent_path() / "screenshots" / "ripper";
  std::filesystem::create_directories(folder);
  return folder / (name + ".png");
}

// Runs an action from inside the next modal loop (or the next pump).
class Later : public app::Wnd {
 public:
  Later() { EXPECT_TRUE(CreateEx("Later", "", win::WS_POPUP, 0, {0, 0, 1, 1}, 0)); }
  void Then(std::function<void()> action) {
    action_ = std::move(action);
    Post(win::WM_USER + 7, 0, 0);
  }

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == win::WM_USER + 7 && action_) {
      auto action = std::move(action_);
      action();
      return 0;
    }
    return Wnd::OnMessage(message, wParam, lParam);
  }

 private:
  std::function<void()> action_;
};

// The chooser that runs now, if any.
inline CRegionDlg* Running() {
  for (win::WindowHandle window : win::GetTopLevelWindows()) {
    if (!win::IsWindowVisible(window)) continue;
    if (auto* dialog = dynamic_cast<CRegionDlg*>(app::Wnd::FromHandle(window))) return dialog;
  }
  return nullptr;
}

inline void ClickAt(win::Point at) {
  win::RouteMouseMove(at);
  win::RouteMouseButton(at, win::MouseButton::kLeft, true);
  win::RouteMouseButton(at, win::MouseButton::kLeft, false);
}

inline void Click(win::WindowHandle window) {
  const win::Rect r = win::GetWindowRect(window);
  ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

inline void Key(unsigned key) {
  win::RouteKey(key, true);
  win::RouteKey(key, false);
}

// Ends whatever modal dialog runs, so a test that went wrong fails instead
// of hanging.
inline void EndAnyModal() {
  for (win::WindowHandle window : win::GetTopLevelWindows())
    if (auto* dialog = dynamic_cast<app::Dialog*>(app::Wnd::FromHandle(window)); dialog && dialog->IsModal())
      dialog->EndDialog(app::IDCANCEL);
}

inline void NoChooser() {
  ADD_FAILURE() << "no chooser runs";
  EndAnyModal();
}

}  // namespace region_chooser
