#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "converter/shared/message_box_dlg.h"
#include "converter/shared/message_box_look.h"
#include "platform/app/control_messages.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

// The converter's windows on a headless screen with the program's skin,
// input the way a user makes it, and a hand that answers the next message
// box from inside its modal loop.

namespace convtest {

inline std::filesystem::path SkinOf(const std::string& program) {
  return std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / program;
}

// Pictures for people to look at: build/screenshots/converter/NAME.png.
inline std::filesystem::path ShotPath(const std::string& name) {
  const auto folder = win::ProgramFolder().parent_path() / "screenshots" / "converter";
  std::filesystem::create_directories(folder);
  return folder / (name + ".png");
}

// The top-level message box of this thread, or 0.
inline win::WindowHandle FindMessageBox() {
  for (win::WindowHandle top : win::GetTopLevelWindows())
    if (win::GetDlgItem(top, MessageBoxDlg::kMessageId)) return top;
  return 0;
}

inline MessageBoxDlg* BoxObject(win::WindowHandle box) {
  return dynamic_cast<MessageBoxDlg*>(app::Wnd::FromHandle(box));
}

// Runs an action on the next message box once its modal loop runs. With
// `wait`, it looks again on every pass of the loop until a box shows (a
// box another thread asked for comes when that thread's call arrives).
class BoxHand : public win::Window {
 public:
  using Action = std::function<void(win::WindowHandle box)>;
  void Next(Action action, bool wait = false) {
    action_ = std::move(action);
    wait_ = wait;
    Post(kAct, 0, 0);
  }
  bool acted = false;

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message != kAct) return Window::WindowProc(message, wParam, lParam);
    const win::WindowHandle box = FindMessageBox();
    if (!box && wait_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Post(kAct, 0, 0);
      return 0;
    }
    acted = true;
    if (action_) action_(box);
    return 0;
  }

 private:
  static constexpr win::MessageId kAct = win::kUserMessage + 0x77;
  Action action_;
  bool wait_ = false;
};

class ConverterWindowTest : public ::testing::Test {
 protected:
  static constexpr win::Size kScreen{1024, 768};

  void SetUp() override {
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>(kScreen));
    win::SetSkinFolder(SkinOf("converter"));
    InstallMessageBoxLook(kConverterMessageBoxLook);
  }
  void TearDown() override {
    win::ReleaseCapture();
    win::SetFocus(0);
    InstallMessageBoxLook(kConverterMessageBoxLook);
    win::SetSkinFolder(win::ProgramFolder() / "skin");
    win::SetDisplayBackend(nullptr);
  }

 public:
  static win::Point Center(win::WindowHandle window) {
    const win::Rect r = win::GetWindowRect(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void Click(win::Point screen) {
    win::RouteMouseMove(screen);
    win::RouteMouseButton(screen, win::MouseButton::kLeft, true);
    win::RouteMouseButton(screen, win::MouseButton::kLeft, false);
  }
  static void Key(unsigned key) {
    win::RouteKey(key, true);
    win::RouteKey(key, false);
  }
  static void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
};

}  // namespace convtest
