#pragma once

#include <string>

// The text clipboard of the controls: the display's own (the desktop's
// clipboard in the SDL backend, an in-process store when headless).
// UI thread. Stable API.
namespace app {

void SetClipboardText(const std::string& text);
// Empty when the clipboard holds no text.
std::string GetClipboardText();

}  // namespace app
