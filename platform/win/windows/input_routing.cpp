/*
 * Turns routed mouse and key events into window messages, using a per-thread record of capture,
 * focus, pressed keys, cursor and the last press. Mouse events go to the move loop first, which
 * can take them. Then MouseTarget picks the capture holder or the hit-tested window. Button
 * presses are checked for double clicks and passed to activation before the message itself. Every
 * message then goes through Deliver, so the loop's filter sees it before DispatchToWindow does.
 * Stale capture and focus handles are cleared lazily on read, and eagerly by ForgetInput when a
 * window goes.
 */
#include "platform/win/windows/input_routing.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/win/windows/activation.h"
#include "platform/win/windows/dispatch.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/move_loop.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace win {
namespace {

using Clock = std::chrono::steady_clock;
// A double click needs both limits: at most 500 ms after the last press, and each axis within 2
// px. For example, a press at (10,10) and then (12,9) 300 ms later counts, but (13,10) does not.
constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
constexpr int kDoubleClickDistance = 2;  // either way, in pixels

struct Press {
  WindowHandle window = 0;
  MouseButton button = MouseButton::kLeft;
  Point at;
  Clock::time_point time;
};

// Input state belongs to the thread whose windows take the input.
struct InputState {
  WindowHandle capture = 0;
  WindowHandle focus = 0;
  // Indexed by the low byte of the virtual key, with mouse buttons stored alongside keys under
  // VK_LBUTTON and VK_RBUTTON.
  std::array<bool, 256> keys{};
  Point cursor;
  Press last_press;
};
// Each thread has its own copy, so capture, focus and key state set on one thread are invisible to
// the others.
thread_local InputState input;

// The filter sees the message first, and a message it takes never reaches the window. The result
// is true either way, so once a target exists the route reports the message as taken.
bool Deliver(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
  if (MessageLoop::ForCurrentThread().Filter(PostedMessage{window, message, wParam, lParam})) return true;
  DispatchToWindow(window, message, wParam, lParam);
  return true;
}

// Only the two routed buttons, Shift and Ctrl are reported.
WParam MouseKeys() {
  WParam keys = 0;
  if (input.keys[VK_LBUTTON]) keys |= MK_LBUTTON;
  if (input.keys[VK_RBUTTON]) keys |= MK_RBUTTON;
  if (input.keys[VK_SHIFT]) keys |= MK_SHIFT;
  if (input.keys[VK_CONTROL]) keys |= MK_CONTROL;
  return keys;
}

// The window's region is tested in window-relative coordinates. For a rectangle with left 100 and
// top 50, the screen point (130,70) is tested as (30,20). A window with no region is its whole
// rectangle.
bool HoldsPoint(WindowHandle window, Point screen) {
  const Rect rect = GetWindowRect(window);
  if (!rect.Contains(screen)) return false;
  auto shape = GetWindowRgn(window);
  return !shape || shape->Contains(Point{screen.x - rect.left, screen.y - rect.top});
}

// Depth first: the first visible, enabled child holding the point that yields a hit wins. Only
// then is the window itself asked. HTTRANSPARENT, or the window being destroyed by its
// WM_NCHITTEST handler, gives nullopt, so the caller tries the next sibling or top-level.
std::optional<HitTarget> HitWithin(WindowHandle window, Point screen) {
  for (WindowHandle child : GetChildren(window)) {
    const std::uint32_t style = GetWindowStyle(child);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED) || !HoldsPoint(child, screen)) continue;
    if (auto hit = HitWithin(child, screen)) return hit;
  }
  const LResult code = SendMessage(window, WM_NCHITTEST, 0, MakePointParam(screen));
  if (code == HTTRANSPARENT || !IsWindow(window)) return std::nullopt;
  return HitTarget{window, code};
}

WindowHandle LiveCapture() {
  if (input.capture && !WindowTree::FindCreated(input.capture)) input.capture = 0;
  return input.capture;
}

// The mouse message's target, or none when nothing there takes input.
std::optional<HitTarget> MouseTarget(Point screen) {
  // The capture holder gets everything as client input, whatever lies under the point.
  if (WindowHandle capture = LiveCapture()) return HitTarget{capture, HTCLIENT};
  HitTarget hit = HitTest(screen);
  // Only the top-level's enabled state is checked here; children were already filtered by
  // HitWithin.
  if (!hit.window || !IsWindowEnabled(GetTopLevel(hit.window))) return std::nullopt;
  return hit;
}

MessageId ButtonMessage(MouseButton button, bool down, bool doubleClick, bool client) {
  if (button == MouseButton::kLeft) {
    if (!down) return client ? WM_LBUTTONUP : WM_NCLBUTTONUP;
    if (doubleClick) return client ? WM_LBUTTONDBLCLK : WM_NCLBUTTONDBLCLK;
    return client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN;
  }
  if (!down) return client ? WM_RBUTTONUP : WM_NCRBUTTONUP;
  if (doubleClick) return client ? WM_RBUTTONDBLCLK : WM_NCRBUTTONDOWN;
  return client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN;
}

// The window must also have CS_DBLCLKS. Otherwise the press is only recorded, so it cannot pair
// with the next one.
bool IsDoubleClick(WindowHandle window, MouseButton button, Point screen) {
  const Press& last = input.last_press;
  const auto now = Clock::now();
  const bool twice = last.window == window && last.button == button && now - last.time <= kDoubleClickTime &&
                     std::abs(screen.x - last.at.x) <= kDoubleClickDistance &&
                     std::abs(screen.y - last.at.y) <= kDoubleClickDistance;
  Window* w = WindowTree::FindCreated(window);
  if (twice && w && (w->Node().class_style & CS_DBLCLKS)) {
    // A third press starts over.
    input.last_press = Press{};
    return true;
  }
  input.last_press = Press{window, button, screen, now};
  return false;
}

}  // namespace

HitTarget HitTest(Point screen) {
  for (WindowHandle top : GetTopLevelWindows()) {
    if (!IsWindowVisible(top) || !HoldsPoint(top, screen)) continue;
    if (auto hit = HitWithin(top, screen)) return *hit;
  }
  return {};
}

WindowHandle WindowFromPoint(Point screen) { return HitTest(screen).window; }

bool RouteMouseMove(Point screen) {
  input.cursor = screen;
  // While dragging, moves go to the drag and not to any window.
  if (move_loop::OnMouseMove(screen)) return true;
  auto target = MouseTarget(screen);
  if (!target) return false;
  if (target->code == HTCLIENT)
    return Deliver(target->window, WM_MOUSEMOVE, MouseKeys(), MakePointParam(ScreenToClient(target->window, screen)));
  return Deliver(target->window, WM_NCMOUSEMOVE, static_cast<WParam>(target->code), MakePointParam(screen));
}

bool RouteMouseButton(Point screen, MouseButton button, bool down) {
  input.cursor = screen;
  input.keys[button == MouseButton::kLeft ? VK_LBUTTON : VK_RBUTTON] = down;
  // The left release ends a drag. Every other button event during the drag is swallowed.
  if (button == MouseButton::kLeft && !down && move_loop::OnLeftButtonUp(screen)) return true;
  if (IsInMoveLoop()) return true;
  auto target = MouseTarget(screen);
  if (!target) return false;
  // Only presses consult and update last_press. A release leaves it alone, so a press, release and
  // press can still pair.
  const bool doubleClick = down && IsDoubleClick(target->window, button, screen);
  const bool client = target->code == HTCLIENT;
  const MessageId message = ButtonMessage(button, down, doubleClick, client);
  // A press on an inactive top-level activates it (and moves the focus
  // there) before the press itself arrives, as the programs' popups expect.
  if (down && !LiveCapture()) {
    if (activation::OnMousePress(target->window, target->code, message)) return true;
    // Activation sends messages whose handlers may destroy the target, so the press is dropped
    // then.
    if (!IsWindow(target->window)) return true;
  }
  if (client)
    return Deliver(target->window, message, MouseKeys(), MakePointParam(ScreenToClient(target->window, screen)));
  return Deliver(target->window, message, static_cast<WParam>(target->code), MakePointParam(screen));
}

bool RouteMouseWheel(Point screen, int delta) {
  input.cursor = screen;
  auto target = MouseTarget(screen);
  if (!target) return false;
  // The low word holds the key flags and the high word holds the delta as a signed 16-bit value.
  // For example, -120 is stored as 0xFF88.
  const WParam wParam = MakeLong(static_cast<std::uint16_t>(MouseKeys()), static_cast<std::uint16_t>(static_cast<std::int16_t>(delta)));
  return Deliver(target->window, WM_MOUSEWHEEL, wParam, MakePointParam(screen));
}

bool RouteKey(unsigned virtualKey, bool down) {
  // The key state is updated even when no window has the focus. This keeps GetKeyState and
  // MouseKeys true to the keys held.
  const bool was_down = input.keys[virtualKey & 0xFF];
  input.keys[virtualKey & 0xFF] = down;
  const WindowHandle focus = GetFocus();
  if (!focus) return false;
  // Repeat count 1; bit 30 the previous state, bit 31 set on release.
  LParam flags = 1;
  // A key reported down again while already down is a repeat, so bit 30 is set.
  if (was_down) flags |= LParam{1} << 30;
  if (!down) flags |= LParam{1} << 31;
  // With Alt held (and not Ctrl) keys are the system's: menus and window
  // commands, not text.
  const bool system = (input.keys[VK_MENU] || virtualKey == VK_MENU) && !input.keys[VK_CONTROL];
  if (system) flags |= LParam{1} << 29;
  const MessageId message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  return Deliver(focus, message, virtualKey, flags);
}

bool RouteChar(char32_t character) {
  const WindowHandle focus = GetFocus();
  if (!focus) return false;
  // The lParam is a repeat count of 1, and the code point travels whole in wParam.
  return Deliver(focus, WM_CHAR, static_cast<WParam>(character), 1);
}

// An unknown window leaves the capture as it is, and the same window sends nothing. Passing 0
// releases the capture with a notification carrying 0.
WindowHandle SetCapture(WindowHandle window) {
  const WindowHandle previous = LiveCapture();
  if (window && !WindowTree::FindCreated(window)) return previous;
  if (window == previous) return previous;
  input.capture = window;
  // The capture is changed before the old holder is told, so its handler already sees the new
  // holder.
  if (previous) SendMessage(previous, WM_CAPTURECHANGED, 0, static_cast<LParam>(window));
  return previous;
}

bool ReleaseCapture() {
  const WindowHandle previous = LiveCapture();
  input.capture = 0;
  if (previous) SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
  // This always succeeds, even when nothing held the capture.
  return true;
}

WindowHandle GetCapture() { return LiveCapture(); }

WindowHandle SetFocus(WindowHandle window) {
  const WindowHandle previous = GetFocus();
  // An unknown window returns 0 here, not the previous focus, and leaves the focus where it was.
  if (window && !WindowTree::FindCreated(window)) return 0;
  if (window == previous) return previous;
  input.focus = window;
  if (previous) SendMessage(previous, WM_KILLFOCUS, static_cast<WParam>(window), 0);
  // A WM_KILLFOCUS handler may move the focus elsewhere. WM_SETFOCUS is sent only if the window
  // still has it.
  if (window && input.focus == window) SendMessage(window, WM_SETFOCUS, static_cast<WParam>(previous), 0);
  return previous;
}

WindowHandle GetFocus() {
  if (input.focus && !WindowTree::FindCreated(input.focus)) input.focus = 0;
  return input.focus;
}

std::int16_t GetKeyState(unsigned virtualKey) {
  // Only the down bit is reported; there is no toggle bit.
  return input.keys[virtualKey & 0xFF] ? static_cast<std::int16_t>(0x8000) : 0;
}

// Only mouse routing updates this value.
Point GetCursorPos() { return input.cursor; }

// Clears every reference to the handle without sending messages, including those held by
// activation and by the drag.
void WindowTree::ForgetInput(WindowHandle handle) {
  if (input.capture == handle) input.capture = 0;
  if (input.focus == handle) input.focus = 0;
  if (input.last_press.window == handle) input.last_press = Press{};
  activation::Forget(handle);
  move_loop::Forget(handle);
}

}  // namespace win
