#pragma once

#include <cstdint>

#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"

// Mouse and keyboard input turned into the messages a user's actions make,
// for the display backends and for tests. Each call hands its message at
// once, on the calling thread, through the message loop's filter (see
// MessageLoop::SetMessageFilter), to the calling thread's windows.
//
// Mouse messages go to the mouse capture when a window holds it (client
// coordinates relative to it, wherever the point is); else to the window
// under the point: the top-most visible top-level window whose shape holds
// the point, then down through its visible, enabled children. Each
// candidate answers WM_NCHITTEST: HTTRANSPARENT passes the point on to what
// lies beneath, HTCLIENT gets client messages, any other code the
// non-client ones (WM_NCLBUTTONDOWN with the code, screen coordinates). A
// disabled top-level window takes no input. A second press of the same
// button on the same window, close in time and place, is a double click
// for windows whose class asks for them (CS_DBLCLKS).
//
// Keys go to the focus window; none: they are dropped. Keys pressed while
// Alt is held, and Alt itself, come as WM_SYSKEYDOWN and WM_SYSKEYUP (bit 29
// of lParam set), unless Ctrl is held too.

namespace win {

enum class MouseButton { kLeft, kRight };

// Each returns whether a window took the message.
bool RouteMouseMove(Point screen);
bool RouteMouseButton(Point screen, MouseButton button, bool down);
bool RouteMouseWheel(Point screen, int delta);  // WHEEL_DELTA per notch, away from the user positive
bool RouteKey(unsigned virtualKey, bool down);
bool RouteChar(char32_t character);

// The window that would get a mouse message at the point (capture aside),
// and its hit-test code.
struct HitTarget {
  WindowHandle window = 0;
  LResult code = 0;
};
HitTarget HitTest(Point screen);
WindowHandle WindowFromPoint(Point screen);

// The window gets every mouse message until released; the window losing it
// gets WM_CAPTURECHANGED. Returns the previous holder.
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// Sends WM_KILLFOCUS to the window losing the focus and WM_SETFOCUS to the
// one getting it. Returns the previous focus window.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();

// Bit 0x8000 set while the key (or mouse button) is down, as routed.
std::int16_t GetKeyState(unsigned virtualKey);

// Where the mouse was last routed, screen coordinates.
Point GetCursorPos();

}  // namespace win
