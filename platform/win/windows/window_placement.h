#pragma once

#include <optional>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/drawing/region.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_messages.h"

// Where windows are, whether they show, and their shape and opacity. A
// window has no frame of its own: its client area is the whole window.

namespace win {

// WM_WINDOWPOSCHANGING hands this to the window, which may change the
// place, size and flags before they are applied; WM_WINDOWPOSCHANGED hands
// what was applied.
struct WindowPos {
  WindowHandle window = 0;
  WindowHandle insertAfter = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  unsigned flags = 0;  // SWP_*
};

// Sends WM_WINDOWPOSCHANGING, applies, sends WM_WINDOWPOSCHANGED; the
// default handling of the latter sends WM_MOVE and then WM_SIZE for what
// changed. Moving or hiding a child window repaints what it uncovers.
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy, unsigned flags);
bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint = true);
bool BringWindowToTop(WindowHandle window);

// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWNA, SW_SHOWNOACTIVATE, SW_MINIMIZE,
// SW_RESTORE. A change of visibility sends WM_SHOWWINDOW and then the
// position messages; no change sends nothing. Returns whether the window
// was visible before.
//
// Minimising a top-level window (it keeps WS_VISIBLE and gets WS_MINIMIZE,
// then WM_SIZE with SIZE_MINIMIZED) first hides the windows it owns that
// show, each told by WM_SHOWWINDOW (FALSE, SW_PARENTCLOSING); restoring it
// (WM_SIZE with SIZE_RESTORED, then a repaint of all of it) shows those
// again, each told by WM_SHOWWINDOW (TRUE, SW_PARENTOPENING). An owned window
// that the program shows or hides meanwhile is its own again.
bool ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);  // it and all its ancestors
bool IsIconic(WindowHandle window);

// Sends WM_ENABLE when the state changes. Returns whether the window was
// disabled before. A disabled window gets no mouse or key input; clicks on
// a disabled child go to its parent.
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);

// Screen coordinates for every window.
Rect GetWindowRect(WindowHandle window);
// (0, 0, width, height).
Rect GetClientRect(WindowHandle window);
// The window's rectangle in its parent's client coordinates (screen for
// top-levels): what MoveWindow takes.
Rect GetWindowRectInParent(WindowHandle window);
Point ClientToScreen(WindowHandle window, Point p);
Point ScreenToClient(WindowHandle window, Point p);

// A window's shape in window coordinates: outside it the window neither
// shows nor takes the mouse. None: rectangular.
bool SetWindowRgn(WindowHandle window, std::optional<Region> shape, bool redraw = true);
std::optional<Region> GetWindowRgn(WindowHandle window);

// Layered top-level windows (WS_EX_LAYERED): the whole window at a constant
// opacity (LWA_ALPHA) and/or with a colour that shows as a hole
// (LWA_COLORKEY). False for a window without the layered style.
bool SetLayeredWindowAttributes(WindowHandle window, COLORREF key, std::uint8_t alpha, unsigned flags);
std::uint8_t GetLayeredAlpha(WindowHandle window);
std::optional<COLORREF> GetLayeredColorKey(WindowHandle window);

// The screen's size from the display backend.
Rect GetScreenRect();
// The part of the screen left to windows (without the desktop's panels),
// from the display backend.
Rect GetWorkArea();

}  // namespace win
