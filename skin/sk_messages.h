#pragma once

#include "platform/win/windows/window.h"

// The skinned controls' private messages. Their notifications are the
// framework's (app::EN_UPDATE, app::CBN_SELCHANGE in WM_COMMAND).

namespace skin {

// Posted by SkScrollBar to its parent: wParam = new position, lParam = the
// scroll bar's handle.
inline constexpr win::MessageId WM_SKSCROLLPOS = 0x4FF;
// Sent by SkEdit to its parent after each key it handled: wParam = its
// handle.
inline constexpr win::MessageId WM_SKEDITKEY = 3009;

}  // namespace skin
