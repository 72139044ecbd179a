#include "platform/win/backend/sdl_backend.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win/messages/message_loop.h"
#include "platform/win/backend/sdl_event_source.h"
#include "platform/win/backend/x11_error_reporter.h"
#include "platform/win/backend/x11_focus_keeper.h"
#include "platform/win/backend/x11_window_names.h"
#include "platform/win/backend/x11_window_placement.h"
#include "platform/win/windows/move_loop.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace win {
namespace {

struct X11Handles {
  ::Display* display = nullptr;
  ::Window window = 0;
};

X11Handles X11Of(SDL_Window* sdl) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// Owned tool windows and windows that must not take activation are menus
// to X: they get no focus and no window manager decoration or placement.
bool IsPopupMenu(WindowHandle window) {
  const std::uint32_t ex = GetWindowExStyle(window);
  return GetOwner(window) && (ex & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE));
}

}  // namespace

std::shared_ptr<SdlBackend> SdlBackend::Open(std::string& error) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    error = "there is no display to show windows on (DISPLAY is not set)";
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Opacity and fades need the compositor, which SDL turns away by default.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The first click on an inactive window is a click like any other; the
  // layer decides about activation itself.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window surface goes straight to X (shared memory or PutImage): a
  // texture framebuffer would make SDL recreate the X window behind our
  // back, losing its shape and hints, and needs GL for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The programs decide themselves what an interrupt does.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open the display \"") + display + "\": " + SDL_GetError();
    return nullptr;
  }
  // The window manager's changes of a window's state come as X events of
  // their own (PropertyNotify of WM_STATE), passed on by SDL as they are.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  std::shared_ptr<SdlBackend> backend(new SdlBackend);
  backend->errors_ = std::make_unique<X11ErrorReporter>();
  backend->events_ = std::make_shared<SdlEventSource>(*backend);
  return backend;
}

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
  for (auto& [handle, shown] : windows_) SDL_DestroyWindow(shown.sdl);
  windows_.clear();
  if (auto queue = plugged_into_.lock(); queue && queue->Source() == events_) queue->SetEventSource(nullptr);
  events_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Rect SdlBackend::ScreenRect() const {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return Rect{0, 0, 1920, 1080};
  return Rect::FromSize(bounds.x, bounds.y, bounds.w, bounds.h);
}

Rect SdlBackend::WorkArea() const {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return ScreenRect();
  return Rect::FromSize(usable.x, usable.y, usable.w, usable.h);
}

std::shared_ptr<EventSource> SdlBackend::Events() const { return events_; }

WindowHandle SdlBackend::WindowOfSdlId(std::uint32_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? 0 : it->second;
}

unsigned long SdlBackend::X11WindowOf(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : X11Of(it->second.sdl).window;
}

void SdlBackend::TopLevelCreated(WindowHandle window) {
  if (windows_.count(window)) return;
  // The thread that makes windows pumps their events.
  MessageLoop& loop = MessageLoop::ForCurrentThread();
  if (loop.Queue()->Source() != events_) {
    loop.SetEventSource(events_);
    plugged_into_ = loop.Queue();
  }

  const Rect rect = GetWindowRect(window);
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  if (GetWindowExStyle(window) & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (IsPopupMenu(window)) flags |= SDL_WINDOW_POPUP_MENU;
  const std::string title = GetWindowText(window);
  // No title through SDL: its conversion for WM_NAME leaks inside Xlib when
  // a character does not fit the locale; the title is set below.
  SDL_Window* sdl = SDL_CreateWindow(nullptr, rect.left, rect.top, std::max(1, rect.Width()),
                                     std::max(1, rect.Height()), flags);
  if (!sdl) return;  // the window stays off screen; the program goes on
  Shown& shown = windows_[window];
  shown.sdl = sdl;
  shown.rect = rect;
  shown.title = title;
  by_id_[SDL_GetWindowID(sdl)] = window;
  if (X11Handles x = X11Of(sdl); x.display) {
    shown.overrideRedirect = IsOverrideRedirect(x.display, x.window);
    SetX11WindowTitle(x.display, x.window, title);
    SetX11WindowClass(x.display, x.window);
    if (!shown.overrideRedirect) KeepX11WindowAtItsPlace(x.display, x.window);
    // Made known to the server now: other clients (a test, a window manager
    // asked about it) may name the window before SDL flushes on its own.
    XSync(x.display, False);
  }

  if (WindowHandle owner = GetOwner(window); owner && !(flags & SDL_WINDOW_POPUP_MENU)) {
    auto it = windows_.find(owner);
    X11Handles self = X11Of(sdl);
    X11Handles parent = it == windows_.end() ? X11Handles{} : X11Of(it->second.sdl);
    if (self.display && parent.window) XSetTransientForHint(self.display, self.window, parent.window);
  }
  TopLevelChanged(window);
}

void SdlBackend::TopLevelChanged(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  Shown& shown = it->second;
  const Rect rect = GetWindowRect(window);
  if (rect.left != shown.rect.left || rect.top != shown.rect.top) SDL_SetWindowPosition(shown.sdl, rect.left, rect.top);
  if (rect.Width() != shown.rect.Width() || rect.Height() != shown.rect.Height())
    SDL_SetWindowSize(shown.sdl, std::max(1, rect.Width()), std::max(1, rect.Height()));
  shown.rect = rect;

  if (auto icon = GetWindowIcon(window); icon != shown.icon) {
    shown.icon = icon;
    if (icon && !icon->IsEmpty()) {
      cairo_surface_t* pixels = icon->Surface();
      cairo_surface_flush(pixels);
      SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
          cairo_image_surface_get_data(pixels), icon->Width(), icon->Height(), 32,
          cairo_image_surface_get_stride(pixels), SDL_PIXELFORMAT_ARGB8888);
      if (picture) {
        SDL_SetWindowIcon(shown.sdl, picture);
        SDL_FreeSurface(picture);
      }
    }
  }

  if (std::string title = GetWindowText(window); title != shown.title) {
    shown.title = std::move(title);
    X11Handles x = X11Of(shown.sdl);
    SetX11WindowTitle(x.display, x.window, shown.title);
  }

  auto shape = GetWindowRgn(window);
  if (shape != shown.shape) {
    shown.shape = std::move(shape);
    ApplyShape(window, shown);
  }
  const std::uint8_t alpha = (GetWindowExStyle(window) & WS_EX_LAYERED) ? GetLayeredAlpha(window) : 255;
  if (alpha != shown.alpha) {
    shown.alpha = alpha;
    SDL_SetWindowOpacity(shown.sdl, alpha / 255.0f);
  }

  ApplyVisibility(window, shown, rect);
  Restack();
}

void SdlBackend::ApplyVisibility(WindowHandle window, Shown& shown, const Rect& rect) {
  const bool visible = IsWindowVisible(window);
  const bool iconic = visible && IsIconic(window);
  if (visible == shown.visible && iconic == shown.iconic) return;
  const X11Handles x = X11Of(shown.sdl);
  if (!visible) {
    // SDL leaves a window alone that is not mapped. One the manager still
    // keeps must leave its list all the same: an iconic one of ours, and an
    // owned one the manager iconified together with its owner. Left there,
    // the manager's restore of the owner would map it again on its own,
    // whatever the program has shown or hidden meanwhile.
    const bool kept_unmapped = shown.iconic || (!shown.overrideRedirect && X11KeepsUnmapped(x.display, x.window));
    SDL_HideWindow(shown.sdl);
    if (kept_unmapped) WithdrawX11Window(x.display, x.window);
    shown.visible = shown.iconic = shown.iconify_asked = shown.restore_asked = false;
    return;
  }
  if (!shown.visible) {
    shown.visible = true;
    const bool popup = IsPopupMenu(window);
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, popup ? "1" : "0");
    {
      const X11Handles keep = popup ? x : X11Handles{};
      X11FocusKeeper keeper(keep.display, keep.window);
      SDL_ShowWindow(shown.sdl);
    }
    // The window manager may have placed it; ours is the place.
    SDL_SetWindowPosition(shown.sdl, rect.left, rect.top);
  }
  if (iconic == shown.iconic) return;
  if (iconic) {
    if (!X11HasWindowManager(x.display) || shown.overrideRedirect) {
      // Nothing would keep its icon: it stays as it is, and so does the
      // program's idea of it.
      PostMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
      return;
    }
    shown.iconic = shown.iconify_asked = true;
    shown.restore_asked = false;
    IconifyX11Window(x.display, x.window);
  } else {
    shown.iconic = shown.iconify_asked = false;
    shown.restore_asked = true;
    DeiconifyX11Window(x.display, x.window);
  }
}

bool SdlBackend::FollowX11Event(const SDL_SysWMmsg* message) {
  if (!message || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  if (event.type != PropertyNotify || !event.xproperty.display) return false;
  if (event.xproperty.atom != XInternAtom(event.xproperty.display, "WM_STATE", False)) return false;
  for (const auto& [handle, shown] : windows_)
    if (X11Of(shown.sdl).window == event.xproperty.window) return FollowDesktopState(handle);
  return false;
}

bool SdlBackend::FollowDesktopState(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return false;
  Shown& shown = it->second;
  if (!shown.visible || shown.overrideRedirect) return false;
  const X11Handles x = X11Of(shown.sdl);
  XWindowAttributes attributes{};
  if (!x.display || !XGetWindowAttributes(x.display, x.window, &attributes)) return false;
  // A manager may map the window before it writes the new state, or the
  // other way round: mapped is restored, whatever WM_STATE still says.
  X11WindowState state = GetX11WindowState(x.display, x.window);
  if (attributes.map_state != IsUnmapped) state = X11WindowState::kNormal;
  if (state == X11WindowState::kIconic) {
    shown.iconify_asked = false;
    if (shown.iconic || shown.restore_asked || GetOwner(window)) return false;
    // Known here first, so that the tree's minimise asks X for nothing.
    shown.iconic = true;
    ShowWindow(window, SW_MINIMIZE);
    return true;
  }
  if (state == X11WindowState::kNormal) {
    shown.restore_asked = false;
    if (!shown.iconic || shown.iconify_asked) return false;
    shown.iconic = false;
    ShowWindow(window, SW_RESTORE);
    return true;
  }
  return false;
}

bool SdlBackend::FollowDesktopMove(WindowHandle window, Point at) {
  auto it = windows_.find(window);
  if (it == windows_.end() || IsInMoveLoop()) return false;
  Shown& shown = it->second;
  if (shown.overrideRedirect || at == shown.rect.TopLeft()) return false;
  // The event may be an old one, of a place we have since moved the window
  // away from: only where it stands now counts.
  X11Handles x = X11Of(shown.sdl);
  int now_x = 0, now_y = 0;
  if (!x.display || !X11WindowRootPosition(x.display, x.window, now_x, now_y) || Point{now_x, now_y} != at)
    return false;
  // Known here first, so that the tree's move does not send it back.
  shown.rect = shown.rect.Offset(at.x - shown.rect.left, at.y - shown.rect.top);
  return SetWindowPos(window, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SdlBackend::TopLevelDestroyed(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  by_id_.erase(SDL_GetWindowID(it->second.sdl));
  SDL_DestroyWindow(it->second.sdl);
  windows_.erase(it);
  std::erase(stacking_, window);
}

void SdlBackend::Present(WindowHandle window, const Bitmap& surface, const Rect& area) {
  auto it = windows_.find(window);
  if (it == windows_.end() || surface.IsEmpty()) return;
  cairo_surface_t* pixels = surface.Surface();
  cairo_surface_flush(pixels);
  // Cairo's ARGB32 is SDL's ARGB8888 (native-endian 32-bit words).
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
      cairo_image_surface_get_height(pixels), 32, cairo_image_surface_get_stride(pixels), SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* target = SDL_GetWindowSurface(it->second.sdl);
  if (source && target) {
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const Rect clipped = area.Intersect(Rect{0, 0, surface.Width(), surface.Height()});
    SDL_Rect rect{clipped.left, clipped.top, clipped.Width(), clipped.Height()};
    if (!clipped.IsEmpty()) {
      SDL_Rect to = rect;
      SDL_BlitSurface(source, &rect, target, &to);
      SDL_UpdateWindowSurfaceRects(it->second.sdl, &rect, 1);
    }
  }
  if (source) SDL_FreeSurface(source);
}

bool SdlBackend::HasLayeredWindows() const {
  for (const auto& [handle, shown] : windows_) {
    X11Handles x = X11Of(shown.sdl);
    if (!x.display) continue;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x.display));
    return XGetSelectionOwner(x.display, XInternAtom(x.display, name.c_str(), False)) != None;
  }
  // No window yet to reach the display through: ask X directly.
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  const bool composited = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
  XCloseDisplay(display);
  return composited;
}

bool SdlBackend::SetClipboardText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

std::optional<std::string> SdlBackend::GetClipboardText() {
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (!text) return std::nullopt;
  std::string copy(text);
  SDL_free(text);
  return copy;
}

void SdlBackend::SetScreenSaverEnabled(bool enabled) {
  DisplayBackend::SetScreenSaverEnabled(enabled);
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

void SdlBackend::ApplyShape(WindowHandle window, Shown& shown) {
  X11Handles x = X11Of(shown.sdl);
  if (!x.display) return;
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(x.display, &event_base, &error_base)) return;
  if (!shown.shape) {
    XShapeCombineMask(x.display, x.window, ShapeBounding, 0, 0, None, ShapeSet);
  } else {
    std::vector<XRectangle> rects;
    for (const Rect& r : shown.shape->Rects())
      rects.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                 static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())});
    // Bands come top to bottom, left to right: YXBanded lets the server skip sorting.
    XShapeCombineRectangles(x.display, x.window, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, YXBanded);
  }
  XFlush(x.display);
}

void SdlBackend::Restack() {
  std::vector<WindowHandle> order;
  for (WindowHandle top : GetTopLevelWindows())
    if (auto it = windows_.find(top); it != windows_.end() && it->second.visible && !it->second.iconic)
      order.push_back(top);
  if (order == stacking_) return;
  stacking_ = order;
  if (order.size() < 2) return;
  std::vector<X11StackEntry> entries;
  ::Display* display = nullptr;
  for (WindowHandle top : order) {
    const Shown& shown = windows_[top];
    X11Handles x = X11Of(shown.sdl);
    if (!x.display) continue;
    display = x.display;
    entries.push_back({x.window, shown.overrideRedirect});
  }
  RestackX11Windows(display, entries);
}

}  // namespace win
