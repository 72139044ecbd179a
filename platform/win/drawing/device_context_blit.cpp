/*
 * Implements the bitmap copies of DeviceContext. Callers describe a source by surface, the offset
 * of its logical origin and its size, and end in Paint, which builds a nearest-neighbour pattern
 * whose matrix maps destination pixels to source pixels and paints it clipped to the destination
 * area. BlitMode chooses the cairo operator, a constant opacity and whether the source rectangle
 * is scaled to fit. Sources that must be altered, or that are the destination surface itself, are
 * first copied into a temporary Bitmap by CopyArea.
 */
#include <cairo.h>

#include <cstring>

#include "platform/win/drawing/device_context.h"

// The bitmap operations of DeviceContext.

namespace win {
namespace {

// The defaults replace destination pixels at full opacity without scaling.
struct BlitMode {
  cairo_operator_t op = CAIRO_OPERATOR_SOURCE;
  double alpha = 1.0;
  bool stretch = false;
};

// A surface the same size as `from` holding its pixels, for sources that
// must be changed (key colour) or that are the destination itself.
Bitmap CopyArea(cairo_surface_t* surface, Point offset, const Rect& from) {
  Bitmap copy(from.Width(), from.Height());
  if (copy.IsEmpty()) return copy;
  cairo_t* cr = cairo_create(copy.Surface());
  // The negative offset puts the source pixel (offset.x + from.left, offset.y + from.top) at the
  // copy's corner; SOURCE copies alpha as it is.
  cairo_set_source_surface(cr, surface, -(offset.x + from.left), -(offset.y + from.top));
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy.Surface());
  return copy;
}

void Paint(cairo_t* cr, const Rect& dest, cairo_surface_t* source, Point offset, Size size, const Rect& from,
           const BlitMode& mode) {
  if (dest.IsEmpty() || from.IsEmpty()) return;
  Rect area = dest;
  // Source pixels per destination pixel. Example: `from` 10 wide into `dest` 20 wide gives sx 0.5.
  const double sx = mode.stretch ? static_cast<double>(from.Width()) / dest.Width() : 1.0;
  const double sy = mode.stretch ? static_cast<double>(from.Height()) / dest.Height() : 1.0;
  if (!mode.stretch) {
    // Only where the source has pixels; the rest of dest is left alone.
    const Rect available{dest.left - from.left - offset.x, dest.top - from.top - offset.y,
                         dest.left - from.left - offset.x + size.cx, dest.top - from.top - offset.y + size.cy};
    area = dest.Intersect(available);
    if (area.IsEmpty()) return;
  }
  cairo_save(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_matrix_t matrix;
  // Maps destination x to source x = sx * (x - dest.left) + offset.x + from.left, and likewise for
  // y.
  cairo_matrix_init(&matrix, sx, 0, 0, sy, offset.x + from.left - dest.left * sx, offset.y + from.top - dest.top * sy);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  // Padding repeats edge pixels when scaling so borders do not fade; unscaled copies are already
  // cut to the source.
  cairo_pattern_set_extend(pattern, mode.stretch ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_new_path(cr);
  cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
  // The clip, source and operator are undone by the cairo_restore below.
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_set_operator(cr, mode.op);
  if (mode.alpha >= 1.0)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, mode.alpha);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

}  // namespace

DeviceContext::Source DeviceContext::AsSource(const Bitmap& bitmap) const {
  return Source{bitmap.Surface(), {0, 0}, bitmap.Dimensions()};
}

void DeviceContext::Blit(const Rect& dest, const Source& source, const Rect& from, bool stretch) {
  if (!source.surface) return;
  cairo_surface_flush(source.surface);
  // Going through a copy lets overlapping source and destination areas read their pixels as they
  // were before the blit.
  if (source.surface == surface_) {
    // Copying within one surface goes through a copy of the source area.
    Bitmap copy = CopyArea(source.surface, source.offset, from);
    Paint(cr_, dest, copy.Surface(), {0, 0}, copy.Dimensions(), Rect{0, 0, from.Width(), from.Height()},
          BlitMode{CAIRO_OPERATOR_SOURCE, 1.0, stretch});
    return;
  }
  Paint(cr_, dest, source.surface, source.offset, source.size, from, BlitMode{CAIRO_OPERATOR_SOURCE, 1.0, stretch});
}

void DeviceContext::BitBlt(const Rect& dest, const Bitmap& source, Point from) {
  Blit(dest, AsSource(source), Rect::FromSize(from.x, from.y, dest.Width(), dest.Height()), false);
}

void DeviceContext::BitBlt(const Rect& dest, const DeviceContext& source, Point from) {
  // The source context's origin is the offset, so `from` is in its logical coordinates.
  Source view{source.surface_, source.origin_,
              {cairo_image_surface_get_width(source.surface_), cairo_image_surface_get_height(source.surface_)}};
  Blit(dest, view, Rect::FromSize(from.x, from.y, dest.Width(), dest.Height()), false);
}

void DeviceContext::StretchBlt(const Rect& dest, const Bitmap& source, const Rect& from) {
  Blit(dest, AsSource(source), from, true);
}

void DeviceContext::TransparentBlt(const Rect& dest, const Bitmap& source, const Rect& from, COLORREF key) {
  if (source.IsEmpty() || dest.IsEmpty()) return;
  const Rect clipped = from.Intersect(Rect{0, 0, source.Width(), source.Height()});
  // Nothing is drawn unless `from` lies wholly within the source.
  if (clipped != from) return;
  Bitmap keyed = CopyArea(source.Surface(), {0, 0}, from);
  if (keyed.IsEmpty()) return;
  cairo_surface_t* surface = keyed.Surface();
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Only fully opaque pixels of exactly the key colour match; they become transparent, so OVER
  // leaves the destination there.
  const std::uint32_t opaque_key =
      0xFF000000u | (GetRValue(key) << 16) | (GetGValue(key) << 8) | static_cast<std::uint32_t>(GetBValue(key));
  for (int y = 0; y < keyed.Height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < keyed.Width(); ++x)
      if (row[x] == opaque_key) row[x] = 0;
  }
  // Needed after writing pixel memory directly, before cairo reads the surface again.
  cairo_surface_mark_dirty(surface);
  Paint(cr_, dest, surface, {0, 0}, keyed.Dimensions(), Rect{0, 0, from.Width(), from.Height()},
        BlitMode{CAIRO_OPERATOR_OVER, 1.0, true});
}

void DeviceContext::AlphaBlend(const Rect& dest, const Bitmap& source, const Rect& from, std::uint8_t alpha,
                               bool perPixelAlpha) {
  if (source.IsEmpty() || dest.IsEmpty() || alpha == 0) return;
  cairo_surface_t* surface = source.Surface();
  cairo_surface_flush(surface);
  cairo_surface_t* view = nullptr;
  if (!perPixelAlpha) {
    // The same pixels read as opaque: RGB24 ignores the alpha byte.
    view = cairo_image_surface_create_for_data(cairo_image_surface_get_data(surface), CAIRO_FORMAT_RGB24,
                                               source.Width(), source.Height(),
                                               cairo_image_surface_get_stride(surface));
  }
  Paint(cr_, dest, view ? view : surface, {0, 0}, source.Dimensions(), from,
        BlitMode{CAIRO_OPERATOR_OVER, alpha / 255.0, true});
  if (view) cairo_surface_destroy(view);
}

void DeviceContext::TileBitmap(const Rect& area, const Bitmap& source, Point origin) {
  if (source.IsEmpty() || area.IsEmpty()) return;
  cairo_surface_flush(source.Surface());
  cairo_save(cr_);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source.Surface());
  cairo_matrix_t matrix;
  // Pattern matrices map user space to pattern space, so the negated origin puts a copy's corner
  // at `origin`.
  cairo_matrix_init_translate(&matrix, -origin.x, -origin.y);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, area.left, area.top, area.Width(), area.Height());
  cairo_set_source(cr_, pattern);
  // Tiles replace the destination pixels, alpha included.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr_);
}

void DeviceContext::DrawIcon(Point at, const Bitmap& icon, std::optional<Size> size) {
  if (icon.IsEmpty()) return;
  const Size shown = size.value_or(icon.Dimensions());
  cairo_surface_flush(icon.Surface());
  // The whole icon is scaled to `shown` and blended with its own alpha.
  Paint(cr_, Rect::FromSize(at.x, at.y, shown.cx, shown.cy), icon.Surface(), {0, 0}, icon.Dimensions(),
        Rect{0, 0, icon.Width(), icon.Height()}, BlitMode{CAIRO_OPERATOR_OVER, 1.0, true});
}

}  // namespace win
