/*
 * Implements Region as bands sorted by y, with sorted, disjoint spans in each band. Union,
 * Intersect and Subtract all go through Combine, which cuts the y axis at every band edge of both
 * inputs and combines the two span lists of each stretch with CombineSpans, a similar edge sweep
 * along x. Each result goes through AppendBand, which drops empty bands and extends the previous
 * band when the new one touches it with equal spans, keeping the form canonical. RegionRowBuilder
 * feeds AppendBand one pixel row at a time, so its output is merged in the same way.
 */
#include "platform/win/drawing/region.h"

#include <algorithm>
#include <utility>

namespace win {

// An empty rectangle gives an empty region, so no band ever holds an empty span list.
Region::Region(const Rect& rect) {
  if (!rect.IsEmpty()) bands_.push_back(Band{rect.top, rect.bottom, {Span{rect.left, rect.right}}});
}

// Rectangles are unioned one by one, so overlapping or duplicate ones are fine.
Region Region::FromRects(std::span<const Rect> rects) {
  Region result;
  for (const Rect& rect : rects) result = result.Union(rect);
  return result;
}

// Top comes from the first band and bottom from the last because bands are sorted; spans are
// sorted within a band, so only each band's first and last span can hold the extremes.
Rect Region::Bounds() const {
  if (bands_.empty()) return {};
  Rect bounds{bands_.front().spans.front().left, bands_.front().top, bands_.front().spans.back().right,
              bands_.back().bottom};
  for (const Band& band : bands_) {
    bounds.left = std::min(bounds.left, band.spans.front().left);
    bounds.right = std::max(bounds.right, band.spans.back().right);
  }
  return bounds;
}

// The predicate finds the first band whose bottom lies below y; y is inside only if it is also at
// or below that band's top. With bands [0, 10) and [20, 30), y = 15 finds the second band and
// fails since 15 < 20.
bool Region::Contains(Point p) const {
  auto band = std::upper_bound(bands_.begin(), bands_.end(), p.y,
                               [](int y, const Band& b) { return y < b.bottom; });
  if (band == bands_.end() || p.y < band->top) return false;
  for (const Span& span : band->spans)
    if (p.x >= span.left && p.x < span.right) return true;
  return false;
}

bool Region::Intersects(const Rect& rect) const { return !Intersect(rect).IsEmpty(); }

std::vector<Rect> Region::Rects() const {
  std::vector<Rect> rects;
  for (const Band& band : bands_)
    for (const Span& span : band.spans) rects.push_back(Rect{span.left, band.top, span.right, band.bottom});
  return rects;
}

Region Region::Offset(int dx, int dy) const {
  Region moved = *this;
  for (Band& band : moved.bands_) {
    band.top += dy;
    band.bottom += dy;
    for (Span& span : band.spans) {
      span.left += dx;
      span.right += dx;
    }
  }
  return moved;
}

Region Region::Union(const Region& other) const { return Combine(*this, other, Op::kUnion); }
Region Region::Intersect(const Region& other) const { return Combine(*this, other, Op::kIntersect); }
Region Region::Subtract(const Region& other) const { return Combine(*this, other, Op::kSubtract); }

// Callers must append bands in increasing y. Example: (0, 0, 10, 10) united with (0, 10, 10, 20)
// yields [0, 10) then [10, 20) with equal spans, merged here into one band [0, 20).
void Region::AppendBand(int top, int bottom, std::vector<Span> spans) {
  if (spans.empty() || bottom <= top) return;
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back(Band{top, bottom, std::move(spans)});
}

// Example: a = [0, 10), b = [5, 15) gives edges 0, 5, 10, 15 and stretches covered by a only,
// both, and b only; union joins them into [0, 15), intersect keeps [5, 10), subtract keeps [0, 5).
// Coverage is tested at each stretch's left edge, which works because no span edge falls inside a
// stretch.
std::vector<Region::Span> Region::CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op) {
  // Walk the edges of both span lists in x order, tracking whether each
  // side covers the stretch after the edge.
  std::vector<int> edges;
  edges.reserve(2 * (a.size() + b.size()));
  for (const Span& s : a) edges.insert(edges.end(), {s.left, s.right});
  for (const Span& s : b) edges.insert(edges.end(), {s.left, s.right});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<Span> out;
  std::size_t ia = 0;
  std::size_t ib = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int x0 = edges[i];
    const int x1 = edges[i + 1];
    while (ia < a.size() && a[ia].right <= x0) ++ia;
    while (ib < b.size() && b[ib].right <= x0) ++ib;
    const bool inA = ia < a.size() && a[ia].left <= x0;
    const bool inB = ib < b.size() && b[ib].left <= x0;
    bool in = false;
    switch (op) {
      case Op::kUnion: in = inA || inB; break;
      case Op::kIntersect: in = inA && inB; break;
      case Op::kSubtract: in = inA && !inB; break;
    }
    if (!in) continue;
    // Adjacent stretches that both qualify are joined so spans stay maximal.
    if (!out.empty() && out.back().right == x0)
      out.back().right = x1;
    else
      out.push_back(Span{x0, x1});
  }
  return out;
}

// Shortcuts: intersecting with an empty side is empty, subtracting leaves a as it is, and a union
// returns the non-empty side.
Region Region::Combine(const Region& a, const Region& b, Op op) {
  if (op == Op::kIntersect && (a.IsEmpty() || b.IsEmpty())) return {};
  if (op == Op::kSubtract && (a.IsEmpty() || b.IsEmpty())) return a;
  if (op == Op::kUnion && b.IsEmpty()) return a;
  if (op == Op::kUnion && a.IsEmpty()) return b;

  std::vector<int> ys;
  ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
  for (const Band& band : a.bands_) ys.insert(ys.end(), {band.top, band.bottom});
  for (const Band& band : b.bands_) ys.insert(ys.end(), {band.top, band.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  // Stands for "no band covers this stretch".
  static const std::vector<Span> kNone;
  Region result;
  std::size_t ia = 0;
  std::size_t ib = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y0 = ys[i];
    const int y1 = ys[i + 1];
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
    const auto& spansA = ia < a.bands_.size() && a.bands_[ia].top <= y0 ? a.bands_[ia].spans : kNone;
    const auto& spansB = ib < b.bands_.size() && b.bands_[ib].top <= y0 ? b.bands_[ib].spans : kNone;
    // Gaps that neither region covers are skipped; an empty combined result is dropped by
    // AppendBand.
    if (spansA.empty() && spansB.empty()) continue;
    result.AppendBand(y0, y1, CombineSpans(spansA, spansB, op));
  }
  return result;
}

// Empty or reversed runs are ignored; a new y flushes the previous row. Skipped rows leave a gap,
// because AppendBand merges only bands that touch.
void RegionRowBuilder::AddRun(int y, int x0, int x1) {
  if (x1 <= x0) return;
  if (!row_.empty() && y != row_y_) FlushRow();
  row_y_ = y;
  row_.push_back(Region::Span{x0, x1});
}

void RegionRowBuilder::FlushRow() {
  region_.AppendBand(row_y_, row_y_ + 1, std::move(row_));
  row_.clear();
}

Region RegionRowBuilder::Finish() {
  if (!row_.empty()) FlushRow();
  return std::move(region_);
}

}  // namespace win
