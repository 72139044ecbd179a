/*
 * Implements the drawing state and shape primitives of DeviceContext on a cairo context created
 * over the target image surface. Each constructor fixes the surface, logical origin and base clip,
 * then Init references the surface, creates the cairo context translated by the origin with
 * antialiasing off, and applies the clip. Pen, brush, font and text style are plain members read
 * at draw time. Clip changes and Restore rebuild the cairo clip from the base clip intersected
 * with the own clip. Text goes through a TextLayout made lazily on the same cairo context.
 */
#include "platform/win/drawing/device_context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace win {

// The base clip is the bitmap's full extent in logical coordinates.
DeviceContext::DeviceContext(Bitmap& target)
    : surface_(target.Surface()), base_clip_(Rect{0, 0, target.Width(), target.Height()}) {
  Init();
}

DeviceContext::DeviceContext(cairo_surface_t* surface, Point origin, Region clip)
    : surface_(surface), origin_(origin), base_clip_(std::move(clip)) {
  Init();
}

// own_target_ holds the private 1 x 1 bitmap, so its surface lives exactly as long as the context.
DeviceContext::DeviceContext() : own_target_(std::make_unique<Bitmap>(1, 1)) {
  surface_ = own_target_->Surface();
  base_clip_ = Region(Rect{0, 0, 1, 1});
  Init();
}

void DeviceContext::Init() {
  if (!surface_) {
    // A context on an empty bitmap still answers; it draws nowhere.
    own_target_ = std::make_unique<Bitmap>(1, 1);
    surface_ = own_target_->Surface();
    // An empty clip keeps every drawing call off the private bitmap.
    base_clip_ = Region();
  }
  // Balanced by cairo_surface_destroy in the destructor.
  cairo_surface_reference(surface_);
  cr_ = cairo_create(surface_);
  // Every later path and clip coordinate is logical from here on: logical (0, 0) lands at origin_
  // in surface pixels.
  cairo_translate(cr_, origin_.x, origin_.y);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  // Must follow the translation, because the clip rectangles are logical.
  ApplyClip();
}

DeviceContext::~DeviceContext() {
  // The layout was created on cr_, so it has to go before cr_ is destroyed.
  layout_.reset();
  cairo_destroy(cr_);
  // Flushing makes pixels drawn through cairo visible to code that reads the surface memory
  // directly.
  cairo_surface_flush(surface_);
  cairo_surface_destroy(surface_);
}

// Tools are kept by value; std::exchange hands back the previous one so the caller can reselect
// it.
Pen DeviceContext::SelectPen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush DeviceContext::SelectBrush(const Brush& brush) { return std::exchange(brush_, brush); }
Font DeviceContext::SelectFont(const Font& font) { return std::exchange(font_, font); }
COLORREF DeviceContext::SetTextColor(COLORREF color) { return std::exchange(text_.color, color); }
COLORREF DeviceContext::SetBkColor(COLORREF color) { return std::exchange(text_.background, color); }

BackgroundMode DeviceContext::SetBkMode(BackgroundMode mode) {
  BackgroundMode previous = text_.opaque ? BackgroundMode::kOpaque : BackgroundMode::kTransparent;
  text_.opaque = mode == BackgroundMode::kOpaque;
  return previous;
}

// The own clip can only narrow the base clip; without one, the base clip is all that can be drawn.
Region DeviceContext::ClipRegion() const { return own_clip_ ? base_clip_.Intersect(*own_clip_) : base_clip_; }

void DeviceContext::ApplyClip() {
  cairo_reset_clip(cr_);
  const Region clip = ClipRegion();
  cairo_new_path(cr_);
  for (const Rect& r : clip.Rects()) cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  // Without rectangles the path would be empty; the zero-sized rectangle makes an empty region
  // clip out everything.
  if (clip.IsEmpty()) cairo_rectangle(cr_, 0, 0, 0, 0);
  cairo_clip(cr_);
}

void DeviceContext::SelectClipRegion(const Region* region) {
  // The region is copied, so the caller's object need not outlive the call.
  own_clip_ = region ? std::optional<Region>(*region) : std::nullopt;
  ApplyClip();
}

void DeviceContext::IntersectClipRect(const Rect& rect) {
  // With no own clip yet, the rectangle alone becomes it; ApplyClip's intersection with the base
  // clip still keeps it inside.
  own_clip_ = own_clip_ ? own_clip_->Intersect(rect) : Region(rect);
  ApplyClip();
}

void DeviceContext::ExcludeClipRect(const Rect& rect) {
  // Subtracting needs a finite starting region, so the base clip stands for no own clip. Example:
  // base {0,0,100,100}, exclude {0,0,10,100} gives own clip {10,0,100,100}.
  own_clip_ = (own_clip_ ? *own_clip_ : base_clip_).Subtract(rect);
  ApplyClip();
}

// The base clip is fixed for the context's life, so only the own clip is saved.
DeviceContext::State DeviceContext::Save() const { return State{pen_, brush_, font_, text_, position_, own_clip_}; }

void DeviceContext::Restore(const State& state) {
  pen_ = state.pen;
  brush_ = state.brush;
  font_ = state.font;
  text_ = state.text;
  position_ = state.position;
  own_clip_ = state.clip;
  ApplyClip();
}

void DeviceContext::SetSource(COLORREF color) {
  cairo_set_source_rgb(cr_, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// All rectangles go into one path filled once, so pixels where rectangles overlap are painted a
// single time under the winding rule.
void DeviceContext::FillRects(const std::vector<Rect>& rects, COLORREF color) {
  cairo_new_path(cr_);
  for (const Rect& r : rects)
    if (!r.IsEmpty()) cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  SetSource(color);
  cairo_fill(cr_);
}

void DeviceContext::FillRect(const Rect& rect, const Brush& brush) {
  if (brush.IsHollow()) return;
  FillRects({rect}, brush.color);
}

void DeviceContext::FrameRect(const Rect& rect, const Brush& brush) {
  if (brush.IsHollow() || rect.IsEmpty()) return;
  // Four one-pixel strips along the inside edges. Example {0,0,4,3}: top {0,0,4,1}, bottom
  // {0,2,4,3}, left {0,0,1,3}, right {3,0,4,3}.
  FillRects({Rect{rect.left, rect.top, rect.right, rect.top + 1}, Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom},
             Rect{rect.left, rect.top, rect.left + 1, rect.bottom}, Rect{rect.right - 1, rect.top, rect.right, rect.bottom}},
            brush.color);
}

void DeviceContext::FillRegion(const Region& region, const Brush& brush) {
  if (!brush.IsHollow()) FillRects(region.Rects(), brush.color);
}

void DeviceContext::SetPixel(Point p, COLORREF color) { FillRects({Rect{p.x, p.y, p.x + 1, p.y + 1}}, color); }

// Reads surface memory directly, so the origin is added by hand and the clip is not applied;
// points off the surface give kInvalid.
COLORREF DeviceContext::GetPixel(Point p) const {
  constexpr COLORREF kInvalid = 0xFFFFFFFF;
  const int x = p.x + origin_.x;
  const int y = p.y + origin_.y;
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface_) || y >= cairo_image_surface_get_height(surface_))
    return kInvalid;
  cairo_surface_flush(surface_);
  const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
  // ARGB32 keeps alpha in the top byte and colour premultiplied by it.
  const std::uint32_t alpha = pixel >> 24;
  // A fully transparent pixel reads as black.
  if (alpha == 0) return 0;
  // Undoes the premultiplication with rounding. Example: alpha 128, stored 64 gives (16320 + 64) /
  // 128 = 128.
  auto unscale = [alpha](std::uint32_t v) { return static_cast<std::uint8_t>((v * 255 + alpha / 2) / alpha); };
  return RGB(unscale((pixel >> 16) & 0xFF), unscale((pixel >> 8) & 0xFF), unscale(pixel & 0xFF));
}

Point DeviceContext::MoveTo(Point p) { return std::exchange(position_, p); }

void DeviceContext::LineTo(Point p) {
  // The end point is left out by DrawLine, so chained LineTo calls never draw a joint twice.
  DrawLine(position_, p);
  position_ = p;
}

void DeviceContext::DrawLine(Point from, Point to) {
  // The position is still moved by LineTo when nothing is drawn here.
  if (pen_.IsNull() || from == to) return;
  if (pen_.width > 1) {
    cairo_new_path(cr_);
    // The half-pixel shift puts the stroke on pixel centres; wide lines include their end point,
    // round caps reaching past it.
    cairo_move_to(cr_, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr_, to.x + 0.5, to.y + 0.5);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    StrokePath(pen_);
    return;
  }
  // One-pixel lines pixel by pixel, the end point left out, so that joined
  // lines do not draw their shared corner twice.
  std::vector<Rect> pixels;
  const int dx = std::abs(to.x - from.x);
  const int dy = std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  if (dy == 0) {
    // Half-open span that keeps `from` and leaves out `to` in either direction. Example from.x 5,
    // to.x 2: a = 3, b = 6, pixels 3, 4 and 5.
    const int a = sx > 0 ? from.x : to.x + 1;
    const int b = sx > 0 ? to.x : from.x + 1;
    pixels.push_back(Rect{a, from.y, b, from.y + 1});
  } else if (dx == 0) {
    const int a = sy > 0 ? from.y : to.y + 1;
    const int b = sy > 0 ? to.y : from.y + 1;
    pixels.push_back(Rect{from.x, a, from.x + 1, b});
  } else {
    // Bresenham stepping; the loop stops on `to` without plotting it.
    int err = dx - dy;
    Point p = from;
    while (p != to) {
      pixels.push_back(Rect{p.x, p.y, p.x + 1, p.y + 1});
      const int e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        p.x += sx;
      }
      if (e2 < dx) {
        err += dx;
        p.y += sy;
      }
    }
  }
  FillRects(pixels, pen_.color);
}

void DeviceContext::StrokePath(const Pen& pen) {
  SetSource(pen.color);
  cairo_set_line_width(cr_, pen.width);
  cairo_stroke(cr_);
  // Only DrawLine sets round caps, so they are put back here after each stroke.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
}

void DeviceContext::Polyline(std::span<const Point> points) {
  // Each segment leaves out its own end, so the polyline's last point is not drawn.
  for (std::size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i]);
}

void DeviceContext::Polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  if (!brush_.IsHollow() && points.size() >= 3) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x + 0.5, points[0].y + 0.5);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x + 0.5, points[i].y + 0.5);
    cairo_close_path(cr_);
    // Even-odd fills self-crossing polygons with holes; winding is restored afterwards because
    // FillRects relies on it to paint overlapping rectangles once.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    SetSource(brush_.color);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
  Polyline(points);
  // The closing segment leaves out the first point, which the first segment drew.
  DrawLine(points.back(), points.front());
}

void DeviceContext::Rectangle(const Rect& rect) {
  if (rect.IsEmpty()) return;
  if (pen_.IsNull()) {
    // Without a pen the filled area is a pixel smaller on the right and
    // bottom, as the outline it would have had is not there.
    FillRect(Rect{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, brush_);
    return;
  }
  if (pen_.width <= 1) {
    // Example {0,0,5,5}: the brush fills {1,1,4,4}, then the pen frames the one-pixel ring around
    // it.
    FillRect(rect.Inflate(-1, -1), brush_);
    FrameRect(rect, Brush::Solid(pen_.color));
    return;
  }
  FillRect(rect, brush_);
  cairo_new_path(cr_);
  // The stroke is centred on a path inset by half a pixel, so the pen spreads both inward and
  // outward from the edge pixels.
  cairo_rectangle(cr_, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  StrokePath(pen_);
}

void DeviceContext::Ellipse(const Rect& rect) {
  if (rect.IsEmpty()) return;
  auto path = [&] {
    cairo_new_path(cr_);
    cairo_save(cr_);
    cairo_translate(cr_, (rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0);
    // Radii are (width - 1) / 2 and at least 0.5, so a one-pixel rectangle still gives an
    // invertible scale. Example {0,0,11,7}: centre (5.5, 3.5), radii 5 and 3.
    cairo_scale(cr_, std::max(0.5, (rect.Width() - 1) / 2.0), std::max(0.5, (rect.Height() - 1) / 2.0));
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The path is kept after the restore, so the stroke width is not scaled by the ellipse's
    // radii.
    cairo_restore(cr_);
  };
  if (!brush_.IsHollow()) {
    path();
    SetSource(brush_.color);
    cairo_fill(cr_);
  }
  if (!pen_.IsNull()) {
    path();
    StrokePath(pen_);
  }
}

void DeviceContext::RoundRect(const Rect& rect, Size corner) {
  if (rect.IsEmpty()) return;
  const double left = rect.left + 0.5;
  const double top = rect.top + 0.5;
  const double right = rect.right - 0.5;
  const double bottom = rect.bottom - 0.5;
  // Radii are half the corner size, at most half the inner rectangle. Example {0,0,20,10} with
  // corner {8,30}: rx 4, ry clamped from 15 to 4.5.
  const double rx = std::clamp(corner.cx / 2.0, 0.0, (right - left) / 2);
  const double ry = std::clamp(corner.cy / 2.0, 0.0, (bottom - top) / 2);
  auto corner_arc = [&](double cx, double cy, double from) {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    // The 0.01 floor keeps the matrix invertible when a corner size is 0, giving square corners.
    cairo_scale(cr_, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr_, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr_);
  };
  auto path = [&] {
    cairo_new_path(cr_);
    // Corners go clockwise from top-right; cairo_arc joins each arc to the previous one with a
    // straight edge.
    corner_arc(right - rx, top + ry, -M_PI / 2);
    corner_arc(right - rx, bottom - ry, 0);
    corner_arc(left + rx, bottom - ry, M_PI / 2);
    corner_arc(left + rx, top + ry, M_PI);
    cairo_close_path(cr_);
  };
  if (!brush_.IsHollow()) {
    path();
    SetSource(brush_.color);
    cairo_fill(cr_);
  }
  if (!pen_.IsNull()) {
    path();
    StrokePath(pen_);
  }
}

void DeviceContext::GradientFill(const Rect& rect, COLORREF from, COLORREF to, GradientDirection direction) {
  if (rect.IsEmpty()) return;
  // The gradient runs across the rectangle only along the chosen axis, `from` at its start, `to`
  // at its end.
  cairo_pattern_t* pattern = direction == GradientDirection::kHorizontal
                                 ? cairo_pattern_create_linear(rect.left, 0, rect.right, 0)
                                 : cairo_pattern_create_linear(0, rect.top, 0, rect.bottom);
  cairo_pattern_add_color_stop_rgb(pattern, 0, GetRValue(from) / 255.0, GetGValue(from) / 255.0, GetBValue(from) / 255.0);
  cairo_pattern_add_color_stop_rgb(pattern, 1, GetRValue(to) / 255.0, GetGValue(to) / 255.0, GetBValue(to) / 255.0);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_set_source(cr_, pattern);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
}

TextLayout& DeviceContext::Text() {
  if (!layout_) layout_ = std::make_unique<TextLayout>(cr_);
  return *layout_;
}

int DeviceContext::DrawText(std::string_view text, Rect& rect, unsigned format) {
  // The rectangle is passed on by reference, so the layout can write the measured bounds back to
  // the caller.
  return Text().DrawText(font_, text, rect, format, text_);
}

void DeviceContext::TextOut(Point at, std::string_view text) { Text().TextOut(font_, at, text, text_); }

Size DeviceContext::GetTextExtent(std::string_view text) { return Text().Extent(font_, text); }

TextMetrics DeviceContext::GetTextMetrics() { return Text().Metrics(font_); }

}  // namespace win
