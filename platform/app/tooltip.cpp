/*
 * Runs a tool tip from an InputHook that sees each mouse message of the thread before any window
 * does. Watch finds the registered tool at or above the window under the pointer, asks it for its
 * text, and arms a timer. When the timer fires, WM_TIMER calls Show with the point saved when the
 * tip became pending. A button or wheel message hides the tip. pending_ and pending_text_ describe
 * a tip waiting for the timer, shown_ describes the one on screen, and Pop and CancelPending clear
 * them. The popup is created on first need and remade when a tool of another top-level window
 * shows.
 */
#include "platform/app/tooltip.h"

#include <algorithm>

#include "platform/app/control.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"

namespace app {
namespace {
constexpr std::uintptr_t kShowTimer = 1;

bool IsMouse(MessageId m) {
  return m == win::WM_MOUSEMOVE || m == win::WM_LBUTTONDOWN || m == win::WM_RBUTTONDOWN || m == win::WM_LBUTTONDBLCLK ||
         m == win::WM_MOUSEWHEEL || m == win::WM_NCMOUSEMOVE || m == win::WM_NCLBUTTONDOWN;
}
}  // namespace

ToolTip::ToolTip()
    : hook_(std::make_unique<InputHook>([this](const win::PostedMessage& m) { return Watch(m); })) {}

ToolTip::~ToolTip() {
  // The hook is dropped first, so no mouse message can reach Watch while the popup is being
  // destroyed.
  hook_.reset();
  if (IsCreated()) win::DestroyWindow(Handle());
}

void ToolTip::AddTool(WindowHandle tool, const std::string& text) {
  tools_[tool] = Tool{text, nullptr};
  // A fixed-text tool that is on screen takes the new text in place, without hiding and waiting
  // for the delay again.
  if (shown_ == tool && IsCreated()) {
    SetText(text);
    Invalidate();
  }
}

void ToolTip::AddTool(WindowHandle tool, TextAt textAt) {
  tools_[tool] = Tool{std::string(), std::move(textAt)};
  // A tool switched to text by place is hidden; the next pointer move asks it for its text again.
  if (shown_ == tool) Pop();
}

void ToolTip::DelTool(WindowHandle tool) {
  tools_.erase(tool);
  if (shown_ == tool || pending_ == tool) Pop();
}

std::string ToolTip::TextFor(WindowHandle tool) const { return TextAtScreen(tool, win::GetCursorPos()); }

std::string ToolTip::TextAtScreen(WindowHandle tool, win::Point screen) const {
  auto it = tools_.find(tool);
  if (it == tools_.end()) return std::string();
  if (!it->second.textAt) return it->second.text;
  // The callback gets client coordinates. A tool window that no longer exists gives empty text,
  // which shows nothing.
  return win::IsWindow(tool) ? it->second.textAt(win::ScreenToClient(tool, screen)) : std::string();
}

void ToolTip::Activate(bool active) {
  active_ = active;
  if (!active) Pop();
}

bool ToolTip::EnsureWindow(WindowHandle tool) {
  const WindowHandle owner = win::GetTopLevel(tool);
  if (IsCreated() && win::GetOwner(Handle()) == owner) return true;
  // A tool of another window: the tip's popup changes hands.
  if (IsCreated()) win::DestroyWindow(Handle());
  // A function-local static, so the popup's class is registered only on the first call.
  static const bool registered =
      win::RegisterWindowClass(win::WindowClass{kToolTipClass, 0, win::RGB(255, 255, 225)});
  (void)registered;
  return CreateEx(kToolTipClass, "", win::WS_POPUP | win::WS_BORDER,
                  win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE, {0, 0, 10, 10}, owner);
}

void ToolTip::Show(WindowHandle tool, win::Point screen) {
  const std::string text = TextAtScreen(tool, screen);
  if (text.empty() || !active_ || !EnsureWindow(tool)) return;
  win::DeviceContext measure;
  measure.SelectFont(win::Font{});
  const win::Size size = measure.GetTextExtent(text);
  SetText(text);
  shown_ = tool;
  // A long text (a whole path) stays on the screen: it moves left rather
  // than running off the right edge.
  const int width = size.cx + 8;
  const win::Rect area = win::GetScreenRect();
  // Example: screen right 1920, width 300, pointer x 1800 gives left = min(1800, 1620) = 1620. A
  // tip wider than the screen is pinned to area.left.
  const int left = std::max(area.left, std::min(screen.x, area.right - width));
  win::SetWindowPos(Handle(), win::HWND_TOPMOST, left, screen.y + 20, width, size.cy + 4,
                    win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
  Invalidate();
}

void ToolTip::CancelPending() {
  pending_ = 0;
  pending_text_.clear();
  if (IsCreated()) win::KillTimer(Handle(), kShowTimer);
}

void ToolTip::Pop() {
  CancelPending();
  shown_ = 0;
  if (IsCreated()) win::ShowWindow(Handle(), win::SW_HIDE);
}

bool ToolTip::IsShowing() const { return IsCreated() && shown_ && win::IsWindowVisible(Handle()); }

bool ToolTip::Watch(const win::PostedMessage& m) {
  if (!IsMouse(m.message) || !active_) return false;
  // Clicks and wheel turns hide the tip and drop any pending one, but are never consumed, so the
  // tool still receives them.
  if (m.message != win::WM_MOUSEMOVE && m.message != win::WM_NCMOUSEMOVE) {
    Pop();
    return false;
  }
  // The tool is the window under the pointer or one of its parents.
  WindowHandle tool = 0;
  for (WindowHandle h = m.window; h && !tool; h = win::GetParent(h))
    if (tools_.count(h)) tool = h;
  const win::Point at = win::GetCursorPos();
  const std::string text = tool ? TextAtScreen(tool, at) : std::string();
  if (shown_) {
    // The same tool with the same text keeps the tip. A text-by-place tool whose text changed is
    // hidden and waits the full delay again.
    if (tool == shown_ && text == Text()) return false;
    Pop();
  }
  if (text.empty()) {
    CancelPending();
    return false;
  }
  // Moving within the same text neither restarts the timer nor updates pending_at_, so the delay
  // counts from the first arrival.
  if (tool == pending_ && text == pending_text_) return false;
  pending_ = tool;
  pending_text_ = text;
  pending_at_ = at;
  // The timer belongs to the popup window, so the popup must exist before the timer can be set.
  if (EnsureWindow(tool)) win::SetTimer(Handle(), kShowTimer, delay_);
  return false;
}

LResult ToolTip::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_TIMER:
      if (wParam == kShowTimer) {
        // Killed at once so that the tip fires only once per pending change.
        win::KillTimer(Handle(), kShowTimer);
        const WindowHandle tool = pending_;
        CancelPending();
        // pending_at_ survives CancelPending, so Show still gets the saved point. A tool that was
        // hidden or destroyed during the delay shows nothing.
        if (tool && win::IsWindow(tool) && win::IsWindowVisible(tool)) Show(tool, pending_at_);
      }
      return 0;
    case win::WM_NCHITTEST:
      // The popup never takes the mouse, so the pointer over it still reaches the window beneath.
      return win::HTTRANSPARENT;
    case win::WM_PAINT: {
      win::PaintScope scope(Handle());
      scope.Dc().SelectFont(win::Font{});
      scope.Dc().SetBkMode(win::BackgroundMode::kTransparent);
      scope.Dc().SetTextColor(colors::kWindowText);
      const win::Rect client = ClientRect();
      scope.Dc().FrameRect(client, win::Brush::Solid(colors::kDarkShadow));
      scope.Dc().DrawText(Text(), client, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX);
      return 0;
    }
    default:
      return Wnd::OnMessage(message, wParam, lParam);
  }
}

}  // namespace app
