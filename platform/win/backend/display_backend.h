#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"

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
  // The part of the screen left to windows, without the desktop's panels
  // and docks; the whole screen where nothing is reserved.
  virtual Rect WorkArea() const { return ScreenRect(); }

  virtual void TopLevelCreated(WindowHandle window) = 0;
  // Its place, size, visibility, stacking, shape or opacity changed; the
  // backend reads what it needs through window_placement.h.
  virtual void TopLevelChanged(WindowHandle window) = 0;
  virtual void TopLevelDestroyed(WindowHandle window) = 0;
  // `area` (window coordinates) of the window's surface has new pixels.
  virtual void Present(WindowHandle window, const Bitmap& surface, const Rect& area) = 0;

  // Whether per-window opacity shows (a compositor runs). Without it a
  // layered window is shown opaque, and the programs skip their fades.
  virtual bool HasLayeredWindows() const { return true; }

  // The clipboard's text, UTF-8. Here: a store within the process.
  virtual bool SetClipboardText(const std::string& text);
  virtual std::optional<std::string> GetClipboardText();

  // The screen saver and display power saving; ScreenSaverInhibitor
  // (screen_saver.h) counts the requests and calls this on the changes.
  virtual void SetScreenSaverEnabled(bool enabled) { screen_saver_enabled_ = enabled; }
  bool ScreenSaverEnabled() const { return screen_saver_enabled_; }

 private:
  std::mutex clipboard_mutex_;
  std::optional<std::string> clipboard_;
  bool screen_saver_enabled_ = true;
};

enum class DisplayKind { kHeadless, kSdl };

// VELK_DISPLAY=headless or sdl decides; unset or anything else: headless
// when DISPLAY is unset or empty, else sdl.
DisplayKind ChooseDisplayKind(const char* velkDisplay, const char* display);

// Makes the process's backend of that kind. False, with the reason in
// `error`, when it cannot be had (sdl with no X display to open); the
// backend in use is then left as it was.
bool InitDisplay(DisplayKind kind, std::string& error);

// The process's backend, made on first use from the environment. When
// VELK_DISPLAY=sdl asks for real windows and there is no display, the
// program cannot do what was asked: the reason goes to standard error and
// the process exits with 1. With no VELK_DISPLAY an unusable DISPLAY
// falls back to headless, with a warning.
DisplayBackend& Display();
// Replaces the backend (tests, the application's start); null goes back to
// the environment's choice at the next use. Windows made before keep
// reporting to the new one.
void SetDisplayBackend(std::shared_ptr<DisplayBackend> backend);

}  // namespace win
