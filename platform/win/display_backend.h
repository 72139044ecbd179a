#pragma once

#include <memory>
#include <string>

#include "platform/win/bitmap.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"

namespace win {

// What shows top-level windows to a user: real windows (SDL2 on X11) or
// nothing at all (headless, for tests and screenshots). The window tree
// tells it about top-level windows; the composed pixels of each stay in the
// tree and are handed over on every present. Called on the windows' thread.
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;

  virtual std::string Name() const = 0;
  virtual Rect ScreenRect() const = 0;

  virtual void TopLevelCreated(WindowHandle window) = 0;
  // Its place, size, visibility, stacking, shape or opacity changed; the
  // backend reads what it needs through window_placement.h.
  virtual void TopLevelChanged(WindowHandle window) = 0;
  virtual void TopLevelDestroyed(WindowHandle window) = 0;
  // `area` (window coordinates) of the window's surface has new pixels.
  virtual void Present(WindowHandle window, const Bitmap& surface, const Rect& area) = 0;
};

enum class DisplayKind { kHeadless, kSdl };

// VELK_DISPLAY=headless or sdl decides; unset or anything else: headless
// when DISPLAY is unset or empty, else sdl.
DisplayKind ChooseDisplayKind(const char* velkDisplay, const char* display);

// The process's backend, made on first use from the environment. Until the
// SDL2 backend is built in, the sdl choice runs headless too.
DisplayBackend& Display();
// Replaces the backend (tests, the application's start); null goes back to
// the environment's choice at the next use. Windows made before keep
// reporting to the new one.
void SetDisplayBackend(std::shared_ptr<DisplayBackend> backend);

}  // namespace win
