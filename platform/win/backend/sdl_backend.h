#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/backend/display_backend.h"
#include "platform/win/backend/event_source.h"
#include "platform/win/drawing/region.h"

struct SDL_Window;
struct SDL_SysWMmsg;

namespace win {

class MessageQueue;
class SdlEventSource;
class X11ErrorReporter;

// Real windows: each top-level window is an SDL2 window on SDL's X11 driver,
// borderless and placed where the tree says, showing the composed surface.
// What SDL2 does not offer is done on the X11 window beneath: the window's
// shape (the shape extension), its place in the stacking order (in requests
// valid under any window manager or none, x11_window_placement.h), its names
// (the window text as title, the program as class) and the transient-for
// hint of owned windows. Owned tool windows (drop-down lists) are
// override-redirect popups that never take the X input focus. A minimised
// window is iconified through the window manager, so that it stays on the
// desktop's task bar and comes back from there; without a manager it stays
// shown and the tree is told it was restored. A failed X request is
// reported, not fatal (x11_error_reporter.h).
//
// One per process; its windows and events belong to the thread that made
// it, whose message loop gets the backend's event source on the first
// top-level window.
class SdlBackend : public DisplayBackend {
 public:
  // Opens SDL's video on the X display of $DISPLAY; null with the reason
  // when there is none to open.
  static std::shared_ptr<SdlBackend> Open(std::string& error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  std::string Name() const override { return "sdl"; }
  Rect ScreenRect() const override;
  // The desktop's _NET_WORKAREA within the screen, as its window manager
  // keeps it; the screen without one.
  Rect WorkArea() const override;
  void TopLevelCreated(WindowHandle window) override;
  void TopLevelChanged(WindowHandle window) override;
  void TopLevelDestroyed(WindowHandle window) override;
  void Present(WindowHandle window, const Bitmap& surface, const Rect& area) override;

  // Opacity needs a compositing manager on the display.
  bool HasLayeredWindows() const override;
  bool SetClipboardText(const std::string& text) override;
  std::optional<std::string> GetClipboardText() override;
  void SetScreenSaverEnabled(bool enabled) override;

  std::shared_ptr<EventSource> Events() const;
  // The window of ours behind an SDL window id; 0 when none.
  WindowHandle WindowOfSdlId(std::uint32_t id) const;
  // The X11 window showing a top-level (for checks and X11 calls); 0 when none.
  unsigned long X11WindowOf(WindowHandle window) const;
  // X says the window now stands at `at` (screen): when it really does and
  // the move was not ours (a user dragged it by the window manager's frame),
  // the window tree follows, with the messages of a move, so that lists and
  // docked panels open where the window is. True when it moved.
  bool FollowDesktopMove(WindowHandle window, Point at);
  // X says the window was mapped, unmapped or changed state: when its
  // window manager minimised it (its task bar, a key of its own) or
  // restored it (the task bar, the window switcher, an activation request),
  // the window tree follows, with the messages of a minimise or restore.
  // Owned windows go with their owner instead. True when the tree changed.
  bool FollowDesktopState(WindowHandle window);
  // An X event SDL passed on as it is (SDL_SYSWMEVENT): the window
  // manager's changes of WM_STATE, which SDL itself does not report.
  bool FollowX11Event(const SDL_SysWMmsg* message);

 private:
  SdlBackend();
  struct Shown {
    SDL_Window* sdl = nullptr;
    bool visible = false;
    // Minimised through the window manager; the request not yet seen
    // carried out (so a state X still reports from before is not taken for
    // the manager's own change).
    bool iconic = false;
    bool iconify_asked = false;
    bool restore_asked = false;
    Rect rect;
    std::optional<Region> shape;
    std::uint8_t alpha = 255;
    std::string title;
    std::shared_ptr<const Bitmap> icon;
    bool overrideRedirect = false;
  };
  void ApplyShape(WindowHandle window, Shown& shown);
  void ApplyVisibility(WindowHandle window, Shown& shown, const Rect& rect);
  void Restack();

  std::unique_ptr<X11ErrorReporter> errors_;
  std::map<WindowHandle, Shown> windows_;
  std::map<std::uint32_t, WindowHandle> by_id_;
  std::vector<WindowHandle> stacking_;  // as last told to X, top first
  std::shared_ptr<SdlEventSource> events_;
  // The queue whose loop pumps our events, unplugged when we go.
  std::weak_ptr<MessageQueue> plugged_into_;
};

}  // namespace win
