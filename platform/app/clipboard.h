#pragma once

#include <string>

// The text clipboard. The window layer has none yet, so the process keeps
// its own: cut, copy and paste work between the program's controls.
// UI thread. Stable API.

namespace app {

void SetClipboardText(const std::string& text);
std::string GetClipboardText();

}  // namespace app
