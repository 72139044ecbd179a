/*
 * Turns SDL key symbols into the virtual-key numbers the window messages carry, and names the
 * control characters that a few of those keys type.
 */
#include "platform/win/backend/sdl_keys.h"

#include <SDL2/SDL_keycode.h>

#include "platform/win/windows/virtual_keys.h"

namespace win {

unsigned VirtualKeyFromSdl(std::int32_t key) {
  // SDL's codes for letters and digits are their lowercase and digit ASCII characters, while the
  // virtual keys use the uppercase ones, so each maps by offset: SDLK_c gives 'A' + 2, that is
  // 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<unsigned>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<unsigned>(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<unsigned>(key - SDLK_F1);
  // Keypad 1 to 9 are consecutive in SDL, so SDLK_KP_5 gives VK_NUMPAD0 + 5; keypad 0 does not
  // come just before them and has its own case.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<unsigned>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    default: return 0;
  }
}

// Enter gives a carriage return, not a line feed; any virtual key not listed gives nullopt.
std::optional<char32_t> ControlCharFromVirtualKey(unsigned virtualKey) {
  switch (virtualKey) {
    case VK_BACK: return U'\b';
    case VK_TAB: return U'\t';
    case VK_RETURN: return U'\r';
    case VK_ESCAPE: return char32_t{0x1B};
    default: return std::nullopt;
  }
}

}  // namespace win
