#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/drawing/region.h"
#include "platform/win/windows/menu.h"
#include "platform/win/windows/window.h"

// The layer's inside view of the window tree. Everything here runs on the
// thread that owns the windows; other threads reach windows by handle only,
// through posts and sends.

namespace win {

struct WindowNode {
  bool created = false;
  bool destroying = false;
  Window* parent = nullptr;            // child windows
  WindowHandle owner = 0;              // owned popups: their owner's top-level
  std::vector<Window*> children;       // bottom of the z-order first
  std::string class_name;
  std::uint32_t class_style = 0;
  std::optional<COLORREF> background;  // the class brush that WM_ERASEBKGND paints
  std::string text;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  int id = 0;
  Rect rect;                           // parent client coordinates, or screen for top-levels
  std::optional<Region> shape;         // window coordinates
  std::uint8_t alpha = 255;            // layered windows
  std::optional<COLORREF> color_key;   // layered windows
  Region update;                       // client coordinates
  bool erase = false;
  bool began_paint = false;            // BeginPaint ran during the current WM_PAINT
  Bitmap surface;                      // top-levels: what they and their children look like
  Rect unpresented;                    // top-levels: surface area drawn since the last present
  std::shared_ptr<const Bitmap> icon;  // top-levels: shown on the task bar
  std::shared_ptr<Menu> system_menu;   // top-levels with WS_SYSMENU, made on first use
  bool hidden_with_owner = false;      // owned windows: hidden while their owner is minimised
};

// Operations on the tree that the layer's files share.
class WindowTree {
 public:
  // The window of a handle if it belongs to the calling thread.
  static Window* Find(WindowHandle handle);
  // The same, only when created.
  static Window* FindCreated(WindowHandle handle);
  // The calling thread's top-level windows, bottom of the z-order first.
  static std::vector<Window*>& TopLevels();

  static bool IsTopLevel(const Window& w) { return w.Node().parent == nullptr; }
  static Window& TopLevelOf(Window& w);
  // WS_VISIBLE on the window and every ancestor.
  static bool IsShown(const Window& w);
  // The client origin within the top-level's surface.
  static Point OffsetInTopLevel(const Window& w);
  // The client origin on the screen.
  static Point ClientOrigin(const Window& w);
  // What of the client area can show: cut by the ancestors' client areas
  // and the shapes of child windows; empty when hidden. Client coordinates.
  static Region VisibleArea(const Window& w);
  // The top-level and everything in it in painting order: each window
  // before its children, children bottom of the z-order first.
  static std::vector<Window*> PaintOrder(Window& topLevel);

  // Moves the window within its siblings (SetWindowPos's insert-after
  // window: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a
  // sibling to go below). Owned popups follow their owner upwards.
  static void Restack(Window& w, WindowHandle insertAfter);

  static bool Destroy(WindowHandle handle, bool renewHandle);

  // paint.cpp: marks `area` (client coordinates) of the window, and of what
  // is painted after it there, as needing paint.
  static void Invalidate(Window& w, const Region& area, bool erase);
  // input_routing.cpp: the window is going; capture and focus leave it.
  static void ForgetInput(WindowHandle handle);

 private:
  static void SendDestroy(WindowHandle handle);
  static void Unlink(WindowHandle handle, bool renewHandle);
};

}  // namespace win
