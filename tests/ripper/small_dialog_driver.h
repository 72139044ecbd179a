#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/app/dialog.h"
#include "platform/app/edit.h"
#include "platform/app/wnd.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "tests/support/later_hand.h"

// What the tests of the ripper's small dialogs (the go-to choosers, the
// region chooser, the About boxes) do as a user would: run an action from
// inside a dialog's modal loop, find the dialog that runs, click, press
// keys and type through the window layer's input routing.
namespace small_dialogs {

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
using Later = LaterHand;

// The dialog of that type that runs now: the visible top-level window.
template <typename Dialog>
Dialog* Running() {
  for (win::WindowHandle window : win::GetTopLevelWindows()) {
    if (!win::IsWindowVisible(window)) continue;
    if (auto* dialog = dynamic_cast<Dialog*>(app::Wnd::FromHandle(window))) return dialog;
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

// What a user does to change a field: a click into it, Ctrl+A, then the
// new text typed key by key (Backspace for none).
inline void Retype(app::Edit& edit, const std::string& text) {
  Click(edit.Handle());
  win::RouteKey(win::VK_CONTROL, true);
  Key('A');
  win::RouteKey(win::VK_CONTROL, false);
  if (text.empty()) Key(win::VK_BACK);
  for (const char c : text) {
    win::RouteKey(static_cast<unsigned char>(c), true);
    win::RouteChar(static_cast<char32_t>(c));
    win::RouteKey(static_cast<unsigned char>(c), false);
  }
}

// Ends whatever modal dialog runs, so a test that went wrong fails instead
// of hanging.
inline void EndAnyModal() {
  for (win::WindowHandle window : win::GetTopLevelWindows())
    if (auto* dialog = dynamic_cast<app::Dialog*>(app::Wnd::FromHandle(window)); dialog && dialog->IsModal())
      dialog->EndDialog(app::IDCANCEL);
}

// When the dialog looked for does not run: fails, and ends any modal one.
inline void NoDialog() {
  ADD_FAILURE() << "no chooser runs";
  EndAnyModal();
}

}  // namespace small_dialogs
