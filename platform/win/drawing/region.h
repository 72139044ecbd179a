#pragma once

#include <span>
#include <vector>

#include "platform/win/drawing/geometry.h"

namespace win {

// A set of pixels made of rectangles: window shapes, update areas and clips.
// Held as horizontal bands from top to bottom, each with sorted, disjoint
// spans, and kept canonical (touching bands with the same spans merged), so
// two regions of the same pixels compare equal.
class Region {
 public:
  Region() = default;
  explicit Region(const Rect& rect);
  static Region FromRects(std::span<const Rect> rects);

  bool IsEmpty() const { return bands_.empty(); }
  Rect Bounds() const;
  bool Contains(Point p) const;
  bool Intersects(const Rect& rect) const;
  // Disjoint rectangles covering the region, top to bottom, left to right.
  std::vector<Rect> Rects() const;

  Region Offset(int dx, int dy) const;
  Region Union(const Region& other) const;
  Region Intersect(const Region& other) const;
  Region Subtract(const Region& other) const;
  Region Union(const Rect& rect) const { return Union(Region(rect)); }
  Region Intersect(const Rect& rect) const { return Intersect(Region(rect)); }
  Region Subtract(const Rect& rect) const { return Subtract(Region(rect)); }

  friend bool operator==(const Region&, const Region&) = default;

 private:
  friend class RegionRowBuilder;
  struct Span {
    int left;
    int right;
    friend bool operator==(const Span&, const Span&) = default;
  };
  struct Band {
    int top;
    int bottom;
    std::vector<Span> spans;
    friend bool operator==(const Band&, const Band&) = default;
  };
  enum class Op { kUnion, kIntersect, kSubtract };

  static Region Combine(const Region& a, const Region& b, Op op);
  static std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op);
  void AppendBand(int top, int bottom, std::vector<Span> spans);

  std::vector<Band> bands_;
};

// Builds a region one pixel row at a time, for shapes read from pixels:
// rows come top to bottom, runs within a row left to right without
// overlapping. Linear in the number of runs.
class RegionRowBuilder {
 public:
  void AddRun(int y, int x0, int x1);
  Region Finish();

 private:
  void FlushRow();
  Region region_;
  std::vector<Region::Span> row_;
  int row_y_ = 0;
};

}  // namespace win
