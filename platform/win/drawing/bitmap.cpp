/*
 * Wraps a cairo ARGB32 image surface as a bitmap, with PNG load and save, per-pixel reads and
 * writes, and conversion of a colour-keyed bitmap into a region. Pixels are stored premultiplied:
 * SetPixel and Fill scale the colour by alpha on the way in, and PixelColor divides it back out.
 * Each direct access flushes the surface first, and each write marks it dirty after, so cairo
 * drawing and raw pixel work stay consistent. A bitmap without a surface is empty, and every
 * method checks for that.
 */
#include "platform/win/drawing/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <utility>

namespace win {
namespace {

bool Usable(cairo_surface_t* surface) {
  return surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

std::uint32_t Premultiply(COLORREF color, std::uint8_t alpha) {
  // Rounds to the nearest value: red 200 at alpha 128 stores (200 * 128 + 127) / 255 = 100.
  auto scale = [alpha](std::uint8_t v) { return static_cast<std::uint32_t>((v * alpha + 127) / 255); };
  return (static_cast<std::uint32_t>(alpha) << 24) | (scale(GetRValue(color)) << 16) |
         (scale(GetGValue(color)) << 8) | scale(GetBValue(color));
}

}  // namespace

Bitmap::Bitmap(int width, int height) {
  // A non-positive size leaves surface_ null, so Width and Height report 0.
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (Usable(surface))
    surface_ = surface;
  else
    cairo_surface_destroy(surface);
}

Bitmap::~Bitmap() {
  if (surface_) cairo_surface_destroy(surface_);
}

Bitmap::Bitmap(Bitmap&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

Bitmap Bitmap::LoadPng(const std::filesystem::path& path) {
  cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
  // cairo reports a missing or unreadable file through a surface in an error state, and that
  // surface still has to be destroyed.
  if (!Usable(loaded)) {
    cairo_surface_destroy(loaded);
    return {};
  }
  if (cairo_image_surface_get_format(loaded) == CAIRO_FORMAT_ARGB32) return Bitmap(loaded);
  // Opaque PNGs load as RGB24; everything here works on one format.
  Bitmap converted(cairo_image_surface_get_width(loaded), cairo_image_surface_get_height(loaded));
  if (!converted.IsEmpty()) {
    cairo_t* cr = cairo_create(converted.surface_);
    cairo_set_source_surface(cr, loaded, 0, 0);
    // SOURCE replaces the destination instead of blending, so opaque RGB24 pixels arrive with
    // alpha 255 and their exact colours.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(loaded);
  return converted;
}

bool Bitmap::SavePng(const std::filesystem::path& path) const {
  if (IsEmpty()) return false;
  cairo_surface_flush(surface_);
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Bitmap Bitmap::Clone() const {
  if (IsEmpty()) return {};
  Bitmap copy(Width(), Height());
  if (copy.IsEmpty()) return copy;
  cairo_t* cr = cairo_create(copy.surface_);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

int Bitmap::Width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int Bitmap::Height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

std::uint32_t Bitmap::RawPixel(int x, int y) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  cairo_surface_flush(surface_);
  // Rows are stride bytes apart, which can be more than width * 4; each pixel is one native-endian
  // 32-bit word with alpha in the top byte.
  const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

COLORREF Bitmap::PixelColor(int x, int y) const {
  const std::uint32_t pixel = RawPixel(x, y);
  const std::uint32_t alpha = pixel >> 24;
  // A fully transparent pixel keeps no colour, so it reads as black.
  if (alpha == 0) return 0;
  // Undoing the example in Premultiply: (100 * 255 + 64) / 128 = 199, so a round trip through a
  // low alpha can lose a step.
  auto unscale = [alpha](std::uint32_t v) { return static_cast<std::uint8_t>((v * 255 + alpha / 2) / alpha); };
  return RGB(unscale((pixel >> 16) & 0xFF), unscale((pixel >> 8) & 0xFF), unscale(pixel & 0xFF));
}

std::uint8_t Bitmap::PixelAlpha(int x, int y) const { return static_cast<std::uint8_t>(RawPixel(x, y) >> 24); }

void Bitmap::SetPixel(int x, int y, COLORREF color, std::uint8_t alpha) {
  if (IsEmpty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  cairo_surface_flush(surface_);
  unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  reinterpret_cast<std::uint32_t*>(row)[x] = Premultiply(color, alpha);
  cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
}

void Bitmap::Fill(COLORREF color, std::uint8_t alpha) {
  if (IsEmpty()) return;
  cairo_surface_flush(surface_);
  const std::uint32_t value = Premultiply(color, alpha);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < Height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    std::fill(row, row + Width(), value);
  }
  cairo_surface_mark_dirty(surface_);
}

std::optional<Region> BitmapToRegion(const Bitmap& bitmap) {
  if (bitmap.IsEmpty()) return std::nullopt;
  cairo_surface_t* surface = bitmap.Surface();
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int width = bitmap.Width();
  // Magenta is only magenta when opaque; premultiplied it reads the same.
  constexpr std::uint32_t kKey = 0xFFFF00FF;
  RegionRowBuilder builder;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    int x = 0;
    // Each row yields the runs lying between key pixels: for a row of key, a, b, key, c the
    // builder gets [1, 3) and [4, 5).
    while (x < width) {
      while (x < width && row[x] == kKey) ++x;
      const int start = x;
      while (x < width && row[x] != kKey) ++x;
      if (x > start) builder.AddRun(y, start, x);
    }
  }
  Region region = builder.Finish();
  // A bitmap made only of the key colour gives no region at all rather than an empty one.
  if (region.IsEmpty()) return std::nullopt;
  return region;
}

}  // namespace win
