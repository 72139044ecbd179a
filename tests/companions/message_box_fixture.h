#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "companions/message_box_dlg.h"
#include "converter/converter_message_box_look.h"
#include "ripper/ripper_message_box_look.h"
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
#include "tests/support/app_fixture.h"

// The converter's windows on the headless app fixture's screen with the
// program's skin, and a hand that answers the next message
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

class ConverterWindowTest : public AppTest {
 protected:
  static constexpr win::Size kScreen{1024, 768};

  void SetUp() override {
    AppTest::SetUp();
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>(kScreen));
    win::SetSkinFolder(SkinOf("converter"));
    InstallMessageBoxLook(kConverterMessageBoxLook);
  }
  void TearDown() override {
    InstallMessageBoxLook(MessageBoxLook{});
    win::SetSkinFolder(win::ProgramFolder() / "skin");
    AppTest::TearDown();
  }
};

}  // namespace convtest
