#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/app/list_view.h"
#include "platform/app/tooltip.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

// A user's hand and eyes on a report list view, with input routed as the
// window layer delivers a mouse's: dragging and double-clicking the
// header's dividers, resting the pointer on a cell, and reading the tip
// that shows.

namespace listhand {

// On the screen: the header's divider at the right edge of `column`, moved
// `by` pixels sideways.
inline win::Point DividerPoint(const app::ListView& list, int column, int by = 0) {
  int edge = -list.HorizontalOffset();
  for (int c = 0; c <= column; ++c) edge += list.GetColumnWidth(c);
  return win::ClientToScreen(list.Handle(), {edge + by, list.HeaderHeight() / 2});
}

// The middle of a cell, on the screen.
inline win::Point CellPoint(const app::ListView& list, int item, int subItem) {
  const win::Rect r = list.GetSubItemRect(item, subItem);
  return win::ClientToScreen(list.Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Presses at `from`, moves there in a few steps with the button held and
// lets go at `to`.
inline void Drag(win::Point from, win::Point to) {
  win::RouteMouseMove(from);
  win::RouteMouseButton(from, win::MouseButton::kLeft, true);
  constexpr int kSteps = 4;
  for (int i = 1; i <= kSteps; ++i)
    win::RouteMouseMove({from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
  win::RouteMouseButton(to, win::MouseButton::kLeft, false);
}

inline void DoubleClick(win::Point at) {
  win::RouteMouseMove(at);
  for (int i = 0; i < 2; ++i) {
    win::RouteMouseButton(at, win::MouseButton::kLeft, true);
    win::RouteMouseButton(at, win::MouseButton::kLeft, false);
  }
}

// The text of the tip on show; empty when none shows.
inline std::string ShownTip() {
  for (win::WindowHandle top : win::GetTopLevelWindows())
    if (win::GetClassName(top) == app::kToolTipClass && win::IsWindowVisible(top)) return win::GetWindowText(top);
  return std::string();
}

// Rests the pointer at `at` until a tip shows or well after the tips' delay
// has passed, and returns the tip's text (empty: none showed). The loop
// runs timers in the order they fall due, so a tip that was to show has
// shown before the witness's later timer comes, however late the loop
// runs.
inline std::string RestAndReadTip(win::Point at) {
  class Witness : public win::Window {
   public:
    bool rang = false;
    Witness() {
      win::CreateParams params;
      params.className = "TipWitness";
      params.style = win::WS_POPUP;
      params.rect = win::Rect::FromSize(0, 0, 1, 1);
      Create(params);
    }
    ~Witness() override {
      if (IsCreated()) win::DestroyWindow(Handle());
    }
    win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
      if (message != win::kTimerMessage) return Window::WindowProc(message, wParam, lParam);
      rang = true;
      win::KillTimer(Handle(), wParam);
      return 0;
    }
  };
  win::RouteMouseMove(at);
  Witness witness;
  win::SetTimer(witness.Handle(), 1, app::ToolTip::kDefaultDelay * 2);
  win::MessageLoop::ForCurrentThread().RunUntil([&] { return !ShownTip().empty() || witness.rang; });
  return ShownTip();
}

}  // namespace listhand
