#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/win/windows/window.h"

// Points, sizes and rectangles in pixels. A rectangle holds its left and top
// edges and excludes its right and bottom ones, as the programs' layout
// numbers assume: (0, 0, 10, 10) covers pixels 0..9 in both directions.

namespace win {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static constexpr Rect FromSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr Point TopLeft() const { return {left, top}; }
  constexpr bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  constexpr Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr Rect Offset(Point by) const { return Offset(by.x, by.y); }
  constexpr Rect Inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }

  // Empty results are normalised to (0, 0, 0, 0).
  constexpr Rect Intersect(const Rect& other) const {
    Rect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
           std::min(bottom, other.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  // The smallest rectangle holding both; an empty side does not count.
  constexpr Rect Bound(const Rect& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Mouse positions travel in lParam as two signed 16-bit halves, x low.
constexpr LParam MakePointParam(Point p) {
  return static_cast<LParam>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y)) << 16) |
                             static_cast<std::uint16_t>(p.x));
}
constexpr Point PointFromParam(LParam value) {
  auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}
constexpr std::uint32_t MakeLong(std::uint16_t low, std::uint16_t high) {
  return static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16);
}
constexpr std::uint16_t LowWord(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HighWord(std::uintptr_t value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }

}  // namespace win
