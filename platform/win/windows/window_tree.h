#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_messages.h"

// The window tree: top-level windows (popups, dialogs) with their child
// windows (controls), owners of popups, z-order, styles, ids and texts.
// All calls belong to the thread that owns the windows named; a handle of
// another thread, or of a window not created, fails softly (false, 0,
// empty). Creation and destruction send WM_CREATE, WM_SIZE, WM_MOVE,
// WM_SHOWWINDOW, WM_WINDOWPOSCHANGING/CHANGED, WM_DESTROY and WM_NCDESTROY
// in the order the programs' handlers expect.

namespace win {

struct CreateParams {
  std::string className;
  std::string text;
  std::uint32_t style = 0;    // WS_*; WS_CHILD makes a child window
  std::uint32_t exStyle = 0;  // WS_EX_*
  // Parent client coordinates for a child window, screen for any other.
  Rect rect;
  // The parent of a child window; for any other window its owner (its
  // top-level owns it), or 0.
  WindowHandle parent = 0;
  int id = 0;                 // control id of a child window
  void* createParam = nullptr;
};

// What a window class gives the windows created with its name. Names not
// registered make windows with no class style and no background.
struct WindowClass {
  std::string name;
  std::uint32_t style = 0;             // CS_*
  std::optional<COLORREF> background;  // painted by the default WM_ERASEBKGND
};
// False when a class of that name (case ignored) exists already. Process-wide.
bool RegisterWindowClass(const WindowClass& windowClass);
std::optional<WindowClass> FindWindowClass(const std::string& name);

// Hides the window, destroys the popups it owns, sends WM_DESTROY to it and
// then to its children, WM_NCDESTROY to the children and then to it, and
// retires the handles.
bool DestroyWindow(WindowHandle window);

WindowHandle GetParent(WindowHandle window);  // child windows: the parent; others: 0
WindowHandle GetOwner(WindowHandle window);
WindowHandle GetTopLevel(WindowHandle window);
// Top of the z-order first.
std::vector<WindowHandle> GetChildren(WindowHandle window);
// The calling thread's top-level windows, top of the z-order first.
std::vector<WindowHandle> GetTopLevelWindows();
bool IsChild(WindowHandle parent, WindowHandle window);  // any depth

WindowHandle GetDlgItem(WindowHandle parent, int id);
int GetDlgCtrlID(WindowHandle window);
std::string GetClassName(WindowHandle window);

// Style bits as stored: changing them does not send messages, show, hide,
// enable or repaint anything (ShowWindow and EnableWindow do).
std::uint32_t GetWindowStyle(WindowHandle window);
bool SetWindowStyle(WindowHandle window, std::uint32_t style);
std::uint32_t GetWindowExStyle(WindowHandle window);
bool SetWindowExStyle(WindowHandle window, std::uint32_t exStyle);

// Through WM_SETTEXT and WM_GETTEXT, so windows may keep their text their
// own way. UTF-8.
bool SetWindowText(WindowHandle window, const std::string& text);
std::string GetWindowText(WindowHandle window);

// A top-level window's icon, which the desktop shows for it (task bar,
// window switcher). Null for none.
bool SetWindowIcon(WindowHandle window, std::shared_ptr<const Bitmap> icon);
std::shared_ptr<const Bitmap> GetWindowIcon(WindowHandle window);

}  // namespace win
