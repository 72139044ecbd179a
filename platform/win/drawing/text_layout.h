#pragma once

#include <string>
#include <string_view>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/drawing/geometry.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace win {

// DrawText format bits.
inline constexpr unsigned DT_TOP = 0x0000;
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;      // with DT_SINGLELINE only
inline constexpr unsigned DT_BOTTOM = 0x0008;       // with DT_SINGLELINE only
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_NOCLIP = 0x0100;
inline constexpr unsigned DT_CALCRECT = 0x0400;
inline constexpr unsigned DT_NOPREFIX = 0x0800;     // else "&x" underlines x and "&&" is "&"
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000; // lines not broken at words only

struct TextMetrics {
  int height = 0;  // one line: ascent plus descent
  int ascent = 0;
  int descent = 0;
  int averageCharWidth = 0;
};

struct TextStyle {
  COLORREF color = 0;
  COLORREF background = RGB(255, 255, 255);
  bool opaque = false;  // fill each line's cell with the background first
};

// Lays text out with pango for one cairo context: line breaking, alignment,
// ellipsis and measuring in the programs' DrawText terms. Positions are
// whole pixels so that text lands where the layout numbers expect it.
// Texts are UTF-8; bytes that are not (a Linux file name may hold any) are
// measured and drawn as U+FFFD, each bad byte one.
class TextLayout {
 public:
  explicit TextLayout(cairo_t* cr);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  TextMetrics Metrics(const Font& font);
  // One line, taken as it is (no prefix characters, line breaks not obeyed).
  Size Extent(const Font& font, std::string_view text);
  // The text's height, or with DT_VCENTER / DT_BOTTOM its bottom's offset
  // from rect.top. DT_CALCRECT draws nothing and sets rect.right and
  // rect.bottom to the text's extent (the width kept for word breaking).
  int DrawText(const Font& font, std::string_view text, Rect& rect, unsigned format, const TextStyle& style);
  // One line with its cell's top-left corner at `at`.
  void TextOut(const Font& font, Point at, std::string_view text, const TextStyle& style);

 private:
  void Prepare(const Font& font);

  cairo_t* cr_;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
};

}  // namespace win
