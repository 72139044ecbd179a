#pragma once

#include <optional>
#include <string>

// The clipboard's text (UTF-8), through the display backend: the X
// selection with real windows, a store within the process headless.

namespace win {

bool SetClipboardText(const std::string& text);
// None when the clipboard holds no text.
std::optional<std::string> GetClipboardText();

}  // namespace win
