/*
 * Names the virtual key codes that key messages carry in wParam, as plain constants for only the
 * keys the programs test; a key not listed here has no name in this header.
 */
#pragma once

// Virtual key codes of WM_KEYDOWN and WM_KEYUP. Letters and main-row
// digits are their upper-case ASCII codes.

namespace win {

inline constexpr unsigned VK_LBUTTON = 0x01;
inline constexpr unsigned VK_RBUTTON = 0x02;
inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_DELETE = 0x2E;
// Keypad digit n is VK_NUMPAD0 + n, so keypad 7 arrives as 0x67; VK_SUBTRACT and VK_DECIMAL come
// just after that block of ten.
inline constexpr unsigned VK_NUMPAD0 = 0x60;  // to VK_NUMPAD0 + 9
inline constexpr unsigned VK_SUBTRACT = 0x6D;
inline constexpr unsigned VK_DECIMAL = 0x6E;
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_OEM_MINUS = 0xBD;
inline constexpr unsigned VK_OEM_PERIOD = 0xBE;

}  // namespace win
