/*
 * Captures pictures of windows from the surfaces they were painted into, masking shape and colour
 * key, and writes them as PNG files.
 */
#include "platform/win/backend/screenshot.h"

#include <cairo.h>

#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace win {

Bitmap MaskedCopy(const Bitmap& picture, const std::optional<Region>& shape, std::optional<COLORREF> key) {
  Bitmap copy = picture.Clone();
  if (copy.IsEmpty()) return copy;
  if (shape) {
    // Whatever lies in the bitmap's rectangle but not in the region is cleared to fully
    // transparent.
    const Region outside = Region(Rect{0, 0, copy.Width(), copy.Height()}).Subtract(*shape);
    cairo_t* cr = cairo_create(copy.Surface());
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (const Rect& r : outside.Rects()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy.Surface());
  }
  if (key) {
    cairo_surface_t* surface = copy.Surface();
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Cairo ARGB32 words with full alpha: RGB(255, 0, 255) gives 0xFFFF00FF, so only fully opaque
    // pixels of exactly that colour match.
    const std::uint32_t opaque_key =
        0xFF000000u | (GetRValue(*key) << 16) | (GetGValue(*key) << 8) | static_cast<std::uint32_t>(GetBValue(*key));
    for (int y = 0; y < copy.Height(); ++y) {
      // Rows are addressed by the surface stride, which can exceed the width times four bytes.
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < copy.Width(); ++x)
        if (row[x] == opaque_key) row[x] = 0;
    }
    // Cairo must be told of pixels written directly before it draws from this surface again.
    cairo_surface_mark_dirty(surface);
  }
  return copy;
}

Bitmap CaptureWindow(WindowHandle window) {
  const WindowHandle top = GetTopLevel(window);
  if (!top) return {};
  // Pending paints run first, so the surface shows the window's current content.
  UpdateWindow(top);
  const Bitmap* surface = GetWindowSurface(top);
  if (!surface) return {};
  const bool layered = GetWindowExStyle(top) & WS_EX_LAYERED;
  Bitmap whole = MaskedCopy(*surface, GetWindowRgn(top), layered ? GetLayeredColorKey(top) : std::nullopt);
  if (top == window) return whole;
  const Rect topRect = GetWindowRect(top);
  // The child's screen rectangle becomes a rectangle within the top-level's surface: top at (100,
  // 50) and child at (130, 70) give an area starting at (30, 20).
  const Rect area = GetWindowRect(window).Offset(-topRect.left, -topRect.top);
  Bitmap part(area.Width(), area.Height());
  if (part.IsEmpty()) return part;
  cairo_t* cr = cairo_create(part.Surface());
  cairo_set_source_surface(cr, whole.Surface(), -area.left, -area.top);
  // SOURCE copies pixels, transparency included, instead of blending them onto the new bitmap.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return part;
}

bool SaveWindowPng(WindowHandle window, const std::filesystem::path& path) {
  Bitmap picture = CaptureWindow(window);
  // An empty capture is reported as failure without trying to write a file.
  return !picture.IsEmpty() && picture.SavePng(path);
}

}  // namespace win
