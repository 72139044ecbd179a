#pragma once

#include <string>

#include "platform/app/control_messages.h"

// The framework's plain message box: a modal dialog with an icon word, the
// text and one or two buttons, centred over the owner's top-level window
// (the screen without one). Returns IDOK, IDCANCEL, IDYES or IDNO; Escape
// and closing answer IDCANCEL, or IDNO for MB_YESNO. Stable API.

namespace app {

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

inline constexpr int kMessageTextId = 0xFFFF;

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, unsigned style);

}  // namespace app
