/*
 * Builds a picture of the virtual screen from the top-level windows' own surfaces, each cut to its
 * window region and, when layered, keyed and faded, then placed at its window rectangle.
 */
#include "platform/win/backend/headless_backend.h"

#include <cairo.h>

#include "platform/win/drawing/paint.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace win {

Bitmap HeadlessBackend::ComposeScreen() const {
  Bitmap screen(screen_.cx, screen_.cy);
  if (screen.IsEmpty()) return screen;
  screen.Fill(RGB(0, 0, 0));
  cairo_t* cr = cairo_create(screen.Surface());
  std::vector<WindowHandle> windows = GetTopLevelWindows();
  // The list is walked from its end, so windows nearer its front are painted later and cover those
  // behind them.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const WindowHandle window = *it;
    if (!IsWindowVisible(window)) continue;
    const Bitmap* surface = GetWindowSurface(window);
    if (!surface || surface->IsEmpty()) continue;
    const bool layered = GetWindowExStyle(window) & WS_EX_LAYERED;
    // The colour key applies only to layered windows; a window region applies to any window.
    Bitmap shown = MaskedCopy(*surface, GetWindowRgn(window), layered ? GetLayeredColorKey(window) : std::nullopt);
    const Rect rect = GetWindowRect(window);
    cairo_set_source_surface(cr, shown.Surface(), rect.left, rect.top);
    // A layered alpha of 0 to 255 becomes a cairo factor: 128 gives about 0.5, so the window is
    // blended half over what lies beneath.
    cairo_paint_with_alpha(cr, layered ? GetLayeredAlpha(window) / 255.0 : 1.0);
  }
  cairo_destroy(cr);
  cairo_surface_flush(screen.Surface());
  return screen;
}

}  // namespace win
