#pragma once

#include "platform/win/windows/window.h"

// The skinned controls' private messages and the notification codes they
// send their parents.

namespace skin {

// Posted by SkScrollBar to its parent: wParam = new position, lParam = the
// scroll bar's handle.
inline constexpr win::MessageId WM_SKSCROLLPOS = 0x4FF;
// Sent by SkEdit to its parent after each key it handled: wParam = its
// handle.
inline constexpr win::MessageId WM_SKEDITKEY = 3009;

// WM_COMMAND notification codes (high word of wParam).
inline constexpr unsigned EN_UPDATE = 0x400;
inline constexpr unsigned CBN_SELCHANGE = 1;

}  // namespace skin
