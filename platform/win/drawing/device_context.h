#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/drawing/region.h"
#include "platform/win/drawing/text_layout.h"

typedef struct _cairo cairo_t;

namespace win {

enum class BackgroundMode { kTransparent, kOpaque };
enum class GradientDirection { kHorizontal, kVertical };

// Where drawing goes: a window's part of its top-level surface (from
// BeginPaint or ClientDC) or a bitmap. Coordinates are logical: (0, 0) is
// the window's client corner or the bitmap's corner. Shapes follow the
// pixel rules the programs were drawn against: no smoothing, rectangles
// exclude their right and bottom edges, a line excludes its last point.
// Bitmap blits copy pixels (alpha included) except where blending is asked.
class DeviceContext {
 public:
  // Draws into the bitmap, which must outlive the context.
  explicit DeviceContext(Bitmap& target);
  // Draws into `surface` with the logical origin at `origin` (in surface
  // pixels); nothing outside `clip` (logical coordinates) is touched.
  DeviceContext(cairo_surface_t* surface, Point origin, Region clip);
  // For measuring text only: draws into a private 1 x 1 bitmap.
  DeviceContext();
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // Drawing tools; each returns the one it replaces.
  Pen SelectPen(const Pen& pen);
  Brush SelectBrush(const Brush& brush);
  Font SelectFont(const Font& font);
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  BackgroundMode SetBkMode(BackgroundMode mode);
  const Pen& CurrentPen() const { return pen_; }
  const Brush& CurrentBrush() const { return brush_; }
  const Font& CurrentFont() const { return font_; }
  COLORREF TextColor() const { return text_.color; }

  // Clipping, within what the context was given. A null region removes
  // the own clip.
  void SelectClipRegion(const Region* region);
  void IntersectClipRect(const Rect& rect);
  void ExcludeClipRect(const Rect& rect);
  Region ClipRegion() const;  // what can be drawn now, logical
  Rect ClipBox() const { return ClipRegion().Bounds(); }

  // The state above in one piece, for drawing code that must leave the
  // context as it found it.
  struct State;
  State Save() const;
  void Restore(const State& state);

  // Shapes.
  void FillRect(const Rect& rect, const Brush& brush);
  void FillRect(const Rect& rect, COLORREF color) { FillRect(rect, Brush::Solid(color)); }
  void FrameRect(const Rect& rect, const Brush& brush);  // 1-px border inside rect
  void FillRegion(const Region& region, const Brush& brush);
  void SetPixel(Point p, COLORREF color);
  COLORREF GetPixel(Point p) const;
  Point MoveTo(Point p);  // returns the previous position
  void LineTo(Point p);
  void Polyline(std::span<const Point> points);
  void Polygon(std::span<const Point> points);  // filled with the brush, outlined with the pen
  void Rectangle(const Rect& rect);
  void Ellipse(const Rect& rect);
  void RoundRect(const Rect& rect, Size corner);
  void GradientFill(const Rect& rect, COLORREF from, COLORREF to, GradientDirection direction);

  // Bitmaps. Source rectangles are in the source's own pixels.
  void BitBlt(const Rect& dest, const Bitmap& source, Point from);
  void BitBlt(const Rect& dest, const DeviceContext& source, Point from);
  void DrawBitmap(const Bitmap& source, Point at) {
    BitBlt(Rect::FromSize(at.x, at.y, source.Width(), source.Height()), source, {0, 0});
  }
  void StretchBlt(const Rect& dest, const Bitmap& source, const Rect& from);
  // Pixels of the key colour are left out.
  void TransparentBlt(const Rect& dest, const Bitmap& source, const Rect& from, COLORREF key);
  // Source over destination at a constant opacity; per-pixel alpha of the
  // source counts only when asked.
  void AlphaBlend(const Rect& dest, const Bitmap& source, const Rect& from, std::uint8_t alpha,
                  bool perPixelAlpha = false);
  // Repeats the bitmap over `area`, one copy's corner at `origin`.
  void TileBitmap(const Rect& area, const Bitmap& source, Point origin);
  // An icon with its own alpha at its own size (or stretched to `size`).
  void DrawIcon(Point at, const Bitmap& icon, std::optional<Size> size = std::nullopt);

  // Text, in the selected font and colours.
  int DrawText(std::string_view text, Rect& rect, unsigned format);
  // For a rectangle that is not to be changed: draws, never measures.
  int DrawText(std::string_view text, const Rect& rect, unsigned format) {
    Rect copy = rect;
    return DrawText(text, copy, format & ~DT_CALCRECT);
  }
  void TextOut(Point at, std::string_view text);
  Size GetTextExtent(std::string_view text);
  TextMetrics GetTextMetrics();

  Point Origin() const { return origin_; }

 private:
  struct Source {
    cairo_surface_t* surface;
    Point offset;  // of the source's logical origin within the surface
    Size size;     // of the surface
  };
  void Init();
  void ApplyClip();
  void SetSource(COLORREF color);
  void FillRects(const std::vector<Rect>& rects, COLORREF color);
  void StrokePath(const Pen& pen);
  void DrawLine(Point from, Point to);
  void Blit(const Rect& dest, const Source& source, const Rect& from, bool stretch);
  Source AsSource(const Bitmap& bitmap) const;
  TextLayout& Text();

  std::unique_ptr<Bitmap> own_target_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  Point origin_;
  Region base_clip_;
  std::optional<Region> own_clip_;
  Pen pen_;
  Brush brush_;
  Font font_;
  TextStyle text_{0, RGB(255, 255, 255), true};
  Point position_;
  std::unique_ptr<TextLayout> layout_;
};

struct DeviceContext::State {
  Pen pen;
  Brush brush;
  Font font;
  TextStyle text;
  Point position;
  std::optional<Region> clip;
};

}  // namespace win
