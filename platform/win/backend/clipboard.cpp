/*
 * Forwards clipboard text to the process's display backend, which is made on first use.
 */
#include "platform/win/backend/clipboard.h"

#include "platform/win/backend/display_backend.h"

namespace win {

bool SetClipboardText(const std::string& text) { return Display().SetClipboardText(text); }

std::optional<std::string> GetClipboardText() { return Display().GetClipboardText(); }

}  // namespace win
