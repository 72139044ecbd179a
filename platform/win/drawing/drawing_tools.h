#pragma once

#include <string>

#include "platform/win/drawing/color.h"

// What a device context draws with, held by value: selecting one returns
// the previous one so callers can put it back.

namespace win {

struct Pen {
  enum class Style { kSolid, kNull };
  Style style = Style::kSolid;
  int width = 1;
  COLORREF color = 0;

  static Pen Solid(COLORREF color, int width = 1) { return Pen{Style::kSolid, width, color}; }
  static Pen Null() { return Pen{Style::kNull, 0, 0}; }
  bool IsNull() const { return style == Style::kNull || width <= 0; }
};

struct Brush {
  enum class Style { kSolid, kHollow };
  Style style = Style::kSolid;
  COLORREF color = RGB(255, 255, 255);

  static Brush Solid(COLORREF color) { return Brush{Style::kSolid, color}; }
  static Brush Hollow() { return Brush{Style::kHollow, 0}; }
  bool IsHollow() const { return style == Style::kHollow; }
};

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

// A font request in the programs' terms. Height in pixels: positive asks
// for that cell height (ascent plus descent), negative for that character
// (em) height, 0 for the default size. The face is resolved through the
// alias table of font_faces.h.
struct Font {
  std::string face = "MS Sans Serif";
  int height = -11;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace win
