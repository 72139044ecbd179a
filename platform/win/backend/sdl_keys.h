#pragma once

#include <cstdint>
#include <optional>

// SDL2's key symbols as the virtual keys of WM_KEYDOWN, and the WM_CHAR
// characters that keys without text input give (Enter, Backspace, Tab, Esc).

namespace win {

// 0 for keys the programs have no virtual key for.
unsigned VirtualKeyFromSdl(std::int32_t sdlKey);
std::optional<char32_t> ControlCharFromVirtualKey(unsigned virtualKey);

}  // namespace win
