#pragma once

#include <cstdint>

#include "platform/win/windows/window.h"

// The window messages, style bits and codes that the programs' windows use,
// with the numbers those programs were written against.

namespace win {

// Messages.
inline constexpr MessageId WM_CREATE = 0x0001;       // lParam: const CreateParams*; -1 refuses
inline constexpr MessageId WM_DESTROY = 0x0002;
inline constexpr MessageId WM_MOVE = 0x0003;         // lParam: client origin (parent client or screen)
inline constexpr MessageId WM_SIZE = 0x0005;         // wParam: SIZE_*; lParam: client width, height
inline constexpr MessageId WM_ACTIVATE = 0x0006;     // wParam: WA_* low; lParam: the other window
inline constexpr MessageId WM_SETFOCUS = 0x0007;     // wParam: window losing the focus
inline constexpr MessageId WM_KILLFOCUS = 0x0008;    // wParam: window getting the focus
inline constexpr MessageId WM_ENABLE = 0x000A;       // wParam: new state
inline constexpr MessageId WM_SETTEXT = 0x000C;      // lParam: const char* (UTF-8)
inline constexpr MessageId WM_GETTEXT = 0x000D;      // wParam: buffer size; lParam: char*
inline constexpr MessageId WM_GETTEXTLENGTH = 0x000E;
inline constexpr MessageId WM_PAINT = 0x000F;
inline constexpr MessageId WM_CLOSE = 0x0010;
inline constexpr MessageId WM_ERASEBKGND = 0x0014;   // wParam: DeviceContext*; nonzero = erased
// wParam: shown; lParam: 0 for ShowWindow, SW_PARENTCLOSING or
// SW_PARENTOPENING when the owner's minimising hides or its restoring
// shows an owned window.
inline constexpr MessageId WM_SHOWWINDOW = 0x0018;
// wParam: the top-level being activated; lParam: hit-test code low, mouse
// message high; answer MA_*.
inline constexpr MessageId WM_MOUSEACTIVATE = 0x0021;
inline constexpr MessageId WM_WINDOWPOSCHANGING = 0x0046;  // lParam: WindowPos* (may be changed)
inline constexpr MessageId WM_WINDOWPOSCHANGED = 0x0047;   // lParam: const WindowPos*
inline constexpr MessageId WM_NCDESTROY = 0x0082;
inline constexpr MessageId WM_NCACTIVATE = 0x0086;   // wParam: active
inline constexpr MessageId WM_NCHITTEST = 0x0084;    // lParam: screen point; answer HT*
inline constexpr MessageId WM_NCMOUSEMOVE = 0x00A0;  // wParam: HT*; lParam: screen point
inline constexpr MessageId WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr MessageId WM_NCLBUTTONUP = 0x00A2;
inline constexpr MessageId WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr MessageId WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr MessageId WM_NCRBUTTONUP = 0x00A5;
inline constexpr MessageId WM_KEYDOWN = 0x0100;      // wParam: virtual key; lParam: repeat, flags
inline constexpr MessageId WM_KEYUP = 0x0101;
inline constexpr MessageId WM_CHAR = 0x0102;         // wParam: character (Unicode code point)
// Keys pressed while Alt is held (as WM_KEYDOWN / WM_KEYUP); the default
// handling of Alt+Space opens the system menu.
inline constexpr MessageId WM_SYSKEYDOWN = 0x0104;
inline constexpr MessageId WM_SYSKEYUP = 0x0105;
inline constexpr MessageId WM_COMMAND = 0x0111;
inline constexpr MessageId WM_SYSCOMMAND = 0x0112;
inline constexpr MessageId WM_TIMER = kTimerMessage;
inline constexpr MessageId WM_MOUSEMOVE = 0x0200;    // wParam: MK_*; lParam: client point
inline constexpr MessageId WM_LBUTTONDOWN = 0x0201;
inline constexpr MessageId WM_LBUTTONUP = 0x0202;
inline constexpr MessageId WM_LBUTTONDBLCLK = 0x0203;
inline constexpr MessageId WM_RBUTTONDOWN = 0x0204;
inline constexpr MessageId WM_RBUTTONUP = 0x0205;
inline constexpr MessageId WM_RBUTTONDBLCLK = 0x0206;
inline constexpr MessageId WM_MOUSEWHEEL = 0x020A;   // wParam: MK_* low, delta high; lParam: screen point
inline constexpr MessageId WM_CAPTURECHANGED = 0x0215;  // lParam: new capture window
inline constexpr MessageId WM_MOVING = 0x0216;       // lParam: Rect* proposed (screen), may be changed
inline constexpr MessageId WM_ENTERSIZEMOVE = 0x0231;
inline constexpr MessageId WM_EXITSIZEMOVE = 0x0232;
inline constexpr MessageId WM_USER = kUserMessage;

// Window styles.
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
// Top-level windows: it has a system menu (system_menu.h) with Close, and
// with Minimize when WS_MINIMIZEBOX is set too. (WS_MINIMIZEBOX shares its
// bit with WS_GROUP, which only controls use.)
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;

// Extended styles.
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
// Repainting it repaints what lies beneath first, so a control that draws
// only part of its area shows the parent's picture through the rest.
inline constexpr std::uint32_t WS_EX_TRANSPARENT = 0x00000020;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr std::uint32_t WS_EX_LAYERED = 0x00080000;
inline constexpr std::uint32_t WS_EX_NOACTIVATE = 0x08000000;

// Static control alignment (style bits 0-1).
inline constexpr std::uint32_t SS_LEFT = 0x0;
inline constexpr std::uint32_t SS_CENTER = 0x1;
inline constexpr std::uint32_t SS_RIGHT = 0x2;
inline constexpr std::uint32_t SS_TYPEMASK = 0x1F;
inline constexpr std::uint32_t SS_NOTIFY = 0x100;

// Class styles.
inline constexpr std::uint32_t CS_VREDRAW = 0x0001;
inline constexpr std::uint32_t CS_HREDRAW = 0x0002;
inline constexpr std::uint32_t CS_DBLCLKS = 0x0008;
inline constexpr std::uint32_t CS_SAVEBITS = 0x0800;
inline constexpr std::uint32_t CS_DROPSHADOW = 0x00020000;

// SetWindowPos flags.
inline constexpr unsigned SWP_NOSIZE = 0x0001;
inline constexpr unsigned SWP_NOMOVE = 0x0002;
inline constexpr unsigned SWP_NOZORDER = 0x0004;
inline constexpr unsigned SWP_NOREDRAW = 0x0008;
inline constexpr unsigned SWP_NOACTIVATE = 0x0010;
inline constexpr unsigned SWP_FRAMECHANGED = 0x0020;
inline constexpr unsigned SWP_SHOWWINDOW = 0x0040;
inline constexpr unsigned SWP_HIDEWINDOW = 0x0080;
inline constexpr unsigned SWP_NOCOPYBITS = 0x0100;
inline constexpr unsigned SWP_NOOWNERZORDER = 0x0200;
inline constexpr unsigned SWP_NOSENDCHANGING = 0x0400;

// Places for SetWindowPos's insert-after window.
inline constexpr WindowHandle HWND_TOP = 0;
inline constexpr WindowHandle HWND_BOTTOM = 1;
inline constexpr WindowHandle HWND_TOPMOST = static_cast<WindowHandle>(-1);
inline constexpr WindowHandle HWND_NOTOPMOST = static_cast<WindowHandle>(-2);

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
// WM_SHOWWINDOW's lParam for owned windows.
inline constexpr LParam SW_PARENTCLOSING = 1;
inline constexpr LParam SW_PARENTOPENING = 3;

// WM_SIZE kinds.
inline constexpr WParam SIZE_RESTORED = 0;
inline constexpr WParam SIZE_MINIMIZED = 1;

// WM_SYSCOMMAND commands (low four bits are the system's own).
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_RESTORE = 0xF120;
// Opens the system menu from the keyboard (lParam: the key, ' ').
inline constexpr WParam SC_KEYMENU = 0xF100;

// Hit-test codes.
inline constexpr LResult HTTRANSPARENT = -1;
inline constexpr LResult HTNOWHERE = 0;
inline constexpr LResult HTCLIENT = 1;
inline constexpr LResult HTCAPTION = 2;

// WM_ACTIVATE states.
inline constexpr WParam WA_INACTIVE = 0;
inline constexpr WParam WA_ACTIVE = 1;
inline constexpr WParam WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE answers (0, unhandled, counts as MA_ACTIVATE).
inline constexpr LResult MA_ACTIVATE = 1;
inline constexpr LResult MA_ACTIVATEANDEAT = 2;
inline constexpr LResult MA_NOACTIVATE = 3;
inline constexpr LResult MA_NOACTIVATEANDEAT = 4;

// Mouse key-state bits of wParam.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;

inline constexpr int WHEEL_DELTA = 120;

// Layered window attributes.
inline constexpr unsigned LWA_COLORKEY = 0x1;
inline constexpr unsigned LWA_ALPHA = 0x2;

}  // namespace win
