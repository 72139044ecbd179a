/*
 * Forwards to the backend clipboard, turning an absent text into an empty string.
 */
#include "platform/app/clipboard.h"

#include "platform/win/backend/clipboard.h"

namespace app {

void SetClipboardText(const std::string& text) { win::SetClipboardText(text); }

std::string GetClipboardText() { return win::GetClipboardText().value_or(std::string()); }

}  // namespace app
