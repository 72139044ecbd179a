#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/drawing/region.h"

typedef struct _cairo_surface cairo_surface_t;

namespace win {

// A picture in memory: a cairo image surface in ARGB32 (premultiplied
// alpha), owned. Window surfaces, skin bitmaps, icons and off-screen
// buffers are all bitmaps. Empty when loading failed or never made.
class Bitmap {
 public:
  Bitmap() = default;
  // Transparent black; an empty bitmap when either side is not positive or
  // the memory cannot be had.
  Bitmap(int width, int height);
  ~Bitmap();
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Empty bitmap when the file is missing or not a PNG.
  static Bitmap LoadPng(const std::filesystem::path& path);
  bool SavePng(const std::filesystem::path& path) const;
  Bitmap Clone() const;

  bool IsEmpty() const { return surface_ == nullptr; }
  explicit operator bool() const { return !IsEmpty(); }
  int Width() const;
  int Height() const;
  Size Dimensions() const { return {Width(), Height()}; }

  // Straight (not premultiplied) colour and alpha of one pixel; out of range
  // reads as transparent black.
  COLORREF PixelColor(int x, int y) const;
  std::uint8_t PixelAlpha(int x, int y) const;
  void SetPixel(int x, int y, COLORREF color, std::uint8_t alpha = 255);
  void Fill(COLORREF color, std::uint8_t alpha = 255);

  cairo_surface_t* Surface() const { return surface_; }

 private:
  explicit Bitmap(cairo_surface_t* adopted) : surface_(adopted) {}
  std::uint32_t RawPixel(int x, int y) const;
  cairo_surface_t* surface_ = nullptr;
};

// The outline of a shaped window: the union of the bitmap's pixels that are
// not magenta (red 255, green 0, blue 255, compared exactly), in the
// bitmap's own coordinates. None for an empty bitmap or one with no such
// pixel.
std::optional<Region> BitmapToRegion(const Bitmap& bitmap);

}  // namespace win
