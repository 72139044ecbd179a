/*
 * Gives each test a headless display and helpers that drive input through the window layer's
 * routing functions, as a user would. SetUp installs a fresh HeadlessBackend for the test.
 * TearDown releases mouse capture and focus before dropping the backend, so neither carries into
 * the next test. Click, Key and KeyWith send whole press-and-release sequences, and Pump runs the
 * current thread's waiting messages. RecordingDialog keeps what a dialog receives, and Layout
 * builds a visible popup dialog from items.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/control_messages.h"
#include "platform/app/dialog.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"

// The headless app fixture: a headless display, and input the way a user
// makes it (routed mouse and keys, as the window layer delivers them), for
// the tests of the framework and of the programs' dialogs.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>()); }
  void TearDown() override {
    // Capture and focus are cleared while the backend still exists, before it is replaced with
    // null.
    win::ReleaseCapture();
    win::SetFocus(0);
    win::SetDisplayBackend(nullptr);
  }

 public:
  static win::Point Center(win::WindowHandle window) {
    const win::Rect r = win::GetWindowRect(window);
    // Integer midpoint of the screen rectangle: left 10 and right 21 give x 15.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A point given in the window's client coordinates, on the screen.
  static win::Point At(win::WindowHandle window, win::Point client) { return win::ClientToScreen(window, client); }
  static void Click(win::Point screen) {
    // Moving first, then pressing and releasing at the same point, repeats the order of a user's
    // click.
    win::RouteMouseMove(screen);
    win::RouteMouseButton(screen, win::MouseButton::kLeft, true);
    win::RouteMouseButton(screen, win::MouseButton::kLeft, false);
  }
  static void ClickWindow(win::WindowHandle window) { Click(Center(window)); }
  static void Key(unsigned key) {
    win::RouteKey(key, true);
    win::RouteKey(key, false);
  }
  // The modifier stays down across the key's press and release, as a held Ctrl or Shift would.
  static void KeyWith(unsigned modifier, unsigned key) {
    win::RouteKey(modifier, true);
    Key(key);
    win::RouteKey(modifier, false);
  }
  static void Type(const std::string& text) {
    // Each byte goes through unsigned char so bytes above 127 stay positive; multi-byte UTF-8 text
    // is sent one byte at a time.
    for (char c : text) win::RouteChar(static_cast<char32_t>(static_cast<unsigned char>(c)));
  }
  static void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
};

// Records WM_COMMAND and WM_NOTIFY codes that reach a dialog.
class RecordingDialog : public app::Dialog {
 public:
  struct Command {
    int id;
    int code;
  };
  std::vector<Command> commands;
  std::vector<app::ListViewNotify> listNotes;
  std::vector<app::NotifyHeader> notes;
  int ok = 0;
  int cancel = 0;

  int CountOf(int id, int code) const {
    int n = 0;
    // Adds 1 for each recorded command that matches both id and code.
    for (const Command& c : commands) n += c.id == id && c.code == code;
    return n;
  }

 protected:
  bool OnCommand(int id, int code, app::WindowHandle) override {
    commands.push_back({id, code});
    return false;
  }
  bool OnNotify(const app::NotifyHeader& header, app::LResult&) override {
    notes.push_back(header);
    // For these four list-view codes the header is read as the start of a ListViewNotify and
    // copied whole.
    if (header.code == app::LVN_ITEMCHANGED || header.code == app::NM_CLICK || header.code == app::LVN_COLUMNCLICK ||
        header.code == app::NM_DBLCLK)
      listNotes.push_back(*reinterpret_cast<const app::ListViewNotify*>(&header));
    return false;
  }
  void OnOK() override { ++ok; }
  void OnCancel() override { ++cancel; }
};

inline app::DialogLayout Layout(win::Rect rect, std::vector<app::DialogItem> items) {
  app::DialogLayout layout;
  layout.rect = rect;
  // Every layout made here is a visible popup; the caller chooses only its rectangle and items.
  layout.style = win::WS_POPUP | win::WS_VISIBLE;
  layout.items = std::move(items);
  return layout;
}
