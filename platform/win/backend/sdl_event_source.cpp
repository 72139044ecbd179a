#include "platform/win/backend/sdl_event_source.h"

#include <SDL2/SDL.h>

#include <string_view>

#include "platform/win/windows/activation.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/backend/sdl_backend.h"
#include "platform/win/backend/sdl_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace win {
namespace {

// Decodes UTF-8 text input; malformed bytes are skipped.
template <typename Each>
void ForEachCodePoint(std::string_view text, Each each) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (valid) each(code);
    i += valid ? length : 1;
  }
}

}  // namespace

SdlEventSource::SdlEventSource(SdlBackend& backend)
    : backend_(backend), wake_type_(SDL_RegisterEvents(1)) {}

bool SdlEventSource::Poll() {
  bool handled = false;
  focus_left_ = focus_came_ = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == wake_type_) {
      // Cleared before the loop looks at its queue again, so a wake that
      // comes after this queues a new event.
      wake_queued_ = false;
      continue;
    }
    handled = Handle(event) || handled;
  }
  if (focus_left_ && !focus_came_ && GetActiveWindow()) {
    SetActiveWindow(0);
    handled = true;
  }
  return handled;
}

void SdlEventSource::Wait(std::optional<std::chrono::milliseconds> timeout) {
  // A null event leaves what arrives in SDL's queue for Poll.
  if (timeout)
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout->count()));
  else
    SDL_WaitEvent(nullptr);
}

void SdlEventSource::Wake() {
  if (wake_queued_.exchange(true) || wake_type_ == static_cast<std::uint32_t>(-1)) return;
  SDL_Event event{};
  event.type = wake_type_;
  if (SDL_PushEvent(&event) <= 0) wake_queued_ = false;
}

bool SdlEventSource::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      const WindowHandle window = backend_.WindowOfSdlId(event.motion.windowID);
      if (!window) return false;
      const Rect rect = GetWindowRect(window);
      return RouteMouseMove(Point{rect.left + event.motion.x, rect.top + event.motion.y});
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const WindowHandle window = backend_.WindowOfSdlId(event.button.windowID);
      if (!window) return false;
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) return false;
      const Rect rect = GetWindowRect(window);
      const Point at{rect.left + event.button.x, rect.top + event.button.y};
      // The layer tells double clicks from the presses itself.
      return RouteMouseButton(at, event.button.button == SDL_BUTTON_LEFT ? MouseButton::kLeft : MouseButton::kRight,
                              event.type == SDL_MOUSEBUTTONDOWN);
    }
    case SDL_MOUSEWHEEL: {
      int notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return false;
      return RouteMouseWheel(GetCursorPos(), notches * WHEEL_DELTA);
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const unsigned key = VirtualKeyFromSdl(event.key.keysym.sym);
      if (!key) return false;
      const bool down = event.type == SDL_KEYDOWN;
      bool taken = RouteKey(key, down);
      // These keys give no text input, but the programs' handlers read them
      // as characters too.
      if (down && !(event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)))
        if (auto character = ControlCharFromVirtualKey(key)) taken = RouteChar(*character) || taken;
      return taken;
    }
    case SDL_TEXTINPUT: {
      bool taken = false;
      ForEachCodePoint(event.text.text, [&](char32_t c) { taken = RouteChar(c) || taken; });
      return taken;
    }
    case SDL_WINDOWEVENT:
      return HandleWindowEvent(event);
    case SDL_SYSWMEVENT:
      return backend_.FollowX11Event(event.syswm.msg);
    default:
      return false;
  }
}

bool SdlEventSource::HandleWindowEvent(const SDL_Event& event) {
  const WindowHandle window = backend_.WindowOfSdlId(event.window.windowID);
  if (!window) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      // X keeps no copy of a window's pixels: what it showed is gone, here
      // or, when it was painted while not viewable (mapped before the window
      // manager's frame), never reached the screen. The picture kept here is
      // whole and current, so it goes back as it is; repainting instead would
      // draw see-through parts over what is already there.
      return PresentAgain(window);
    case SDL_WINDOWEVENT_CLOSE:
      SendMessage(window, WM_CLOSE, 0, 0);
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focus_came_ = true;
      // A window that never takes activation (a drop-down list) may still
      // get the X focus for a moment where no window manager runs.
      if (GetWindowExStyle(window) & WS_EX_NOACTIVATE) return false;
      // A click that moved the X focus has activated the window already.
      if (GetActiveWindow() != window) SetActiveWindow(window);
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focus_left_ = true;
      return false;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
      return backend_.FollowDesktopState(window);
    case SDL_WINDOWEVENT_MOVED:
      return backend_.FollowDesktopMove(window, Point{event.window.data1, event.window.data2});
    default:
      return false;
  }
}

}  // namespace win
