/*
 * Shared setup for skin tests. SkinTest installs a headless 800 by 600 display. It points the skin
 * folder at the ripper skin, fills the skin table with the ripper numbers and colours, and opens a
 * HostDialog at 100,100 sized 300 by 200. TearDown releases the table and removes the display.
 * Tests build controls on dialog_ and drive them with routed mouse and key input, using Screen to
 * turn a control's client point into a screen point. Pump delivers waiting messages, which matters
 * for anything the controls post. Picture pumps, then captures the dialog, so pixel checks see the
 * painted state.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/ripper_skin.h"
#include "skin/skin_table.h"

// A dialog painted in one flat colour that writes down what its controls
// tell it, on the headless display with the ripper's skin loaded.

namespace skintest {

// Every uncovered pixel of the dialog has this colour, so pixel tests treat any other colour as
// control ink.
inline constexpr win::COLORREF kDialogColor = win::RGB(40, 90, 160);

struct Received {
  win::MessageId message;
  win::WParam wParam;
  win::LParam lParam;
};

class HostDialog : public win::Window {
 public:
  ~HostDialog() override {
    // DestroyWindow runs only for a dialog that was created, so a failed CreateAt leaves nothing
    // to destroy.
    if (IsCreated()) win::DestroyWindow(Handle());
  }
  bool CreateAt(const win::Rect& rect) {
    win::CreateParams params;
    params.className = "TestDialog";
    params.style = win::WS_POPUP | win::WS_VISIBLE;
    params.rect = rect;
    return Create(params);
  }
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    // Only command, notify, key-down and user-range messages are kept. Tests can then count
    // control notifications without paint and focus traffic mixed in.
    if (message == win::WM_COMMAND || message == 0x004E /* WM_NOTIFY */ || message == win::WM_KEYDOWN || message >= win::WM_USER) received.push_back({message, wParam, lParam});
    if (message == win::WM_ERASEBKGND) {
      // wParam carries the device context. The fill covers the whole client area in kDialogColor,
      // and 1 is returned whether or not a context came.
      if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam))
        dc->FillRect(win::GetClientRect(Handle()), kDialogColor);
      return 1;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
  int Count(win::MessageId message) const {
    int n = 0;
    // Count is the number of matching entries in received. It is 0 for a message never seen.
    for (const Received& r : received) n += r.message == message ? 1 : 0;
    return n;
  }
  std::vector<Received> received;
};

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is installed first, before the dialog or any control creates a window.
    backend_ = std::make_shared<win::HeadlessBackend>(win::Size{800, 600});
    win::SetDisplayBackend(backend_);
    win::SetSkinFolder(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper");
    // The table is filled before any test control is created, so skinned controls find their
    // bitmaps in it.
    ASSERT_TRUE(skin::FillSkinTable(ripper::kRipperSkinNumbers, ripper::kRipperSkinColors));
    ASSERT_TRUE(dialog_.CreateAt(win::Rect::FromSize(100, 100, 300, 200)));
  }
  void TearDown() override {
    // The table is released before the display is removed.
    skin::ReleaseSkinTable();
    win::SetDisplayBackend(nullptr);
  }

  static void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
  // The dialog's picture after painting what waits.
  win::Bitmap Picture() {
    Pump();
    return win::CaptureWindow(dialog_.Handle());
  }
  // Whether any pixel of the rectangle differs from the colour.
  static bool AnyPixelOtherThan(const win::Bitmap& picture, const win::Rect& area, win::COLORREF color) {
    // The rows run from top up to, but not including, bottom, and the columns from left up to, but
    // not including, right. The scan stops at the first differing pixel.
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (picture.PixelColor(x, y) != color) return true;
    return false;
  }
  // Client point of a control to screen, for routed mouse input.
  static win::Point Screen(win::WindowHandle window, win::Point client) { return win::ClientToScreen(window, client); }

  std::shared_ptr<win::HeadlessBackend> backend_;
  HostDialog dialog_;
};

}  // namespace skintest
