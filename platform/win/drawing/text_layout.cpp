/*
 * Lays out and draws text with Pango on a cairo context. A TextLayout keeps one PangoContext and
 * one PangoLayout; each public call begins with Prepare, which resets font, width, ellipsis,
 * wrapping, alignment and attributes so that nothing carries over from the previous call. Font
 * heights follow a sign rule: a negative value is the em size in pixels, a positive one is a line
 * height turned into an em by EmForCell, and zero means a 13-pixel line. Text is made valid UTF-8
 * and has its line breaks removed or normalised before layout. Callers place each laid line
 * themselves through Lines, so the pixel positions used are the ones rounded here.
 */
#include "platform/win/drawing/text_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/win/drawing/font_faces.h"

namespace win {
namespace {

// Line height used when a font's height is zero.
constexpr int kDefaultCellHeight = 13;

void SetSourceColor(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// Zero or negative means normal; anything else is clamped to 100..1000, the same numeric scale as
// PangoWeight, so the value is passed on unchanged.
int Weight(const Font& font) { return font.weight <= 0 ? FW_NORMAL : std::clamp(font.weight, 100, 1000); }

// Absolute size, so em is in device pixels rather than points.
PangoFontDescription* NewDescription(const std::string& family, int weight, bool italic, double em) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
  return desc;
}

// Lays out empty text and rounds the top and bottom separately, so the height is the number of
// pixel rows a line takes: a top at 0 and a bottom at 13.6 give 14.
int LineHeight(PangoContext* context, PangoFontDescription* desc) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, "", 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return PANGO_PIXELS(logical.y + logical.height) - PANGO_PIXELS(logical.y);
}

// The em size whose lines are `cell` pixels high, as positive font heights
// ask: found from the family's proportions, then nudged down in small
// steps while hinting rounds the line up past the cell. Cached per face.
double EmForCell(PangoContext* context, const std::string& family, int weight, bool italic, int cell) {
  static std::mutex mutex;
  // Never freed; entries are keyed by family, weight, italic and cell height.
  static auto* cache = new std::map<std::tuple<std::string, int, bool, int>, double>;
  const auto key = std::make_tuple(family, weight, italic, cell);
  {
    std::lock_guard lock(mutex);
    if (auto it = cache->find(key); it != cache->end()) return it->second;
  }
  // Example: if ascent plus descent at em 100 is 115 pixels, a 13-pixel cell starts at em 13 * 100
  // / 115, about 11.3.
  constexpr double kProbeSize = 100;
  PangoFontDescription* probe = NewDescription(family, weight, italic, kProbeSize);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, probe, nullptr);
  const double probe_cell =
      static_cast<double>(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  pango_font_description_free(probe);
  double em = probe_cell > 0 ? cell * kProbeSize / probe_cell : cell;
  // At most eight steps, each shrinking em by 2.5%, stopping once the hinted line fits the cell.
  for (int step = 0; step < 8 && em > 1; ++step) {
    PangoFontDescription* desc = NewDescription(family, weight, italic, em);
    const int height = LineHeight(context, desc);
    pango_font_description_free(desc);
    if (height <= cell) break;
    em -= em / 40;
  }
  // Two threads may work out the same key; emplace keeps whichever stored first.
  std::lock_guard lock(mutex);
  cache->emplace(key, em);
  return em;
}

PangoFontDescription* Describe(PangoContext* context, const Font& font) {
  const std::string family = ResolveFontFace(font.face);
  const int weight = Weight(font);
  // Height -12 gives em 12; height 0 fits a 13-pixel line; height 16 fits a 16-pixel line.
  const double em = font.height < 0 ? -font.height
                                    : EmForCell(context, family, weight, font.italic,
                                                font.height == 0 ? kDefaultCellHeight : font.height);
  return NewDescription(family, weight, font.italic, em);
}

// The text pango is given: bytes that are not UTF-8 become U+FFFD here,
// where pango would warn about them on every call.
std::string ValidText(std::string_view text) {
  const auto size = static_cast<gssize>(text.size());
  if (g_utf8_validate(text.data(), size, nullptr)) return std::string(text);
  gchar* valid = g_utf8_make_valid(text.data(), size);
  std::string out(valid);
  g_free(valid);
  return out;
}

// Both break characters are removed, not replaced, so "a\r\nb" becomes "ab".
std::string WithoutLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

// "\r\n" and a lone '\r' each become '\n': "a\r\nb\rc" becomes "a\nb\nc".
std::string NormalisedLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

struct Underline {
  unsigned start;
  unsigned end;
};

// "&x" becomes x underlined, "&&" a single '&'.
std::string WithoutPrefixes(std::string_view text, std::vector<Underline>& underlines) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    // A '&' at the very end of the text is dropped.
    if (++i >= text.size()) break;
    if (text[i] == '&') {
      out.push_back('&');
      continue;
    }
    // The whole UTF-8 sequence of the marked character.
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    // Offsets are byte positions in the output, as Pango attributes expect: "&File" becomes "File"
    // with [0, 1) underlined, and "a&éb" underlines [1, 3), the two bytes of é.
    underlines.push_back(Underline{static_cast<unsigned>(out.size()), static_cast<unsigned>(out.size() + end - i)});
    out.append(text.substr(i, end - i));
    i = end - 1;
  }
  return out;
}

// line points into the layout and stays valid only until the layout's text or settings change.
struct LaidLine {
  PangoLayoutLine* line;
  int top;       // relative to the layout's top
  int height;
  int baseline;  // relative to the layout's top
  int width;
};

// Callers take front(), relying on a Pango layout having at least one line even for empty text.
std::vector<LaidLine> Lines(PangoLayout* layout) {
  std::vector<LaidLine> lines;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle own;
    pango_layout_line_get_extents(line, nullptr, &own);
    // Top, height and baseline are rounded from the iterator's logical extents; the width is the
    // line's own logical width rounded up, so the last partial pixel counts.
    const int top = PANGO_PIXELS(logical.y);
    lines.push_back(LaidLine{line, top, PANGO_PIXELS(logical.y + logical.height) - top,
                             PANGO_PIXELS(pango_layout_iter_get_baseline(iter)), PANGO_PIXELS_CEIL(own.width)});
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return lines;
}

}  // namespace

// Grey antialiasing with slight hinting; the layout is created once and reused by every call.
TextLayout::TextLayout(cairo_t* cr) : cr_(cr) {
  context_ = pango_cairo_create_context(cr_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Whole-pixel advances keep measured widths and drawn widths the same.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  layout_ = pango_layout_new(context_);
}

TextLayout::~TextLayout() {
  g_object_unref(layout_);
  g_object_unref(context_);
}

// Width -1 turns wrapping off; a font's underline is one attribute with the default range, which
// covers the whole text.
void TextLayout::Prepare(const Font& font) {
  PangoFontDescription* desc = Describe(context_, font);
  pango_layout_set_font_description(layout_, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(layout_, -1);
  pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_wrap(layout_, PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
  pango_layout_set_attributes(layout_, nullptr);
  if (font.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
  }
}

// Returns the line height, the baseline's distance below the line top, the rest of the height, and
// the average character width. Example: top 0, height 15, baseline 12 gives 15, 12, 3.
TextMetrics TextLayout::Metrics(const Font& font) {
  Prepare(font);
  pango_layout_set_text(layout_, "", 0);
  const LaidLine line = Lines(layout_).front();
  PangoFontDescription* desc = Describe(context_, font);
  PangoFontMetrics* metrics = pango_context_get_metrics(context_, desc, nullptr);
  const int average = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics));
  pango_font_metrics_unref(metrics);
  pango_font_description_free(desc);
  return TextMetrics{line.height, line.baseline - line.top, line.height - (line.baseline - line.top), average};
}

// One line with breaks removed and no '&' handling, measured through its laid line.
Size TextLayout::Extent(const Font& font, std::string_view text) {
  Prepare(font);
  const std::string line = WithoutLineBreaks(ValidText(text));
  pango_layout_set_text(layout_, line.data(), static_cast<int>(line.size()));
  const LaidLine laid = Lines(layout_).front();
  return {laid.width, laid.height};
}

int TextLayout::DrawText(const Font& font, std::string_view text, Rect& rect, unsigned format,
                         const TextStyle& style) {
  Prepare(font);
  const bool single = format & DT_SINGLELINE;
  const bool wrap = !single && (format & DT_WORDBREAK);
  const std::string valid = ValidText(text);
  std::string shown = single ? WithoutLineBreaks(valid) : NormalisedLineBreaks(valid);
  std::vector<Underline> underlines;
  if (!(format & DT_NOPREFIX)) shown = WithoutPrefixes(shown, underlines);
  pango_layout_set_text(layout_, shown.data(), static_cast<int>(shown.size()));

  // The attribute list from Prepare is copied so the font's whole-text underline stays alongside
  // the prefix underlines.
  PangoAttrList* attrs = pango_layout_get_attributes(layout_);
  attrs = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
  for (const Underline& u : underlines) {
    PangoAttribute* attr = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    attr->start_index = u.start;
    attr->end_index = u.end;
    pango_attr_list_insert(attrs, attr);
  }
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);

  // A reversed rectangle counts as width 0.
  const int width = std::max(0, rect.Width());
  if (wrap) pango_layout_set_width(layout_, width * PANGO_SCALE);
  // Ellipsis only applies to unwrapped text that is drawn; with DT_CALCRECT the full width is
  // measured.
  if ((format & DT_END_ELLIPSIS) && !wrap && !(format & DT_CALCRECT)) {
    pango_layout_set_width(layout_, width * PANGO_SCALE);
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
  }

  const std::vector<LaidLine> lines = Lines(layout_);
  int text_height = 0;
  int text_width = 0;
  for (const LaidLine& line : lines) {
    text_height = std::max(text_height, line.top + line.height);
    text_width = std::max(text_width, line.width);
  }
  // Empty text reports width 0 whatever Pango measured.
  if (shown.empty()) text_width = 0;

  // Keeps left and top and sets right and bottom, drawing nothing: (10, 10, …) with 40 × 15 text
  // becomes (10, 10, 50, 25).
  if (format & DT_CALCRECT) {
    rect.right = rect.left + text_width;
    rect.bottom = rect.top + text_height;
    return text_height;
  }

  int y = rect.top;
  // Vertical placement applies only to single lines; height 30 and text 15 start 7 pixels down
  // (integer division).
  if (single && (format & DT_VCENTER)) y = rect.top + (rect.Height() - text_height) / 2;
  if (single && (format & DT_BOTTOM)) y = rect.bottom - text_height;

  cairo_save(cr_);
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr_);
  }
  for (const LaidLine& line : lines) {
    int x = rect.left;
    // Each line is aligned on its own: width 100 and a 41-pixel line centre at left + 29.
    if (format & DT_CENTER)
      x = rect.left + (width - line.width) / 2;
    else if (format & DT_RIGHT)
      x = rect.right - line.width;
    // An opaque background fills each line's own box, not the whole rectangle.
    if (style.opaque) {
      SetSourceColor(cr_, style.background);
      cairo_rectangle(cr_, x, y + line.top, line.width, line.height);
      cairo_fill(cr_);
    }
    SetSourceColor(cr_, style.color);
    // Pango draws a layout line from its baseline, so the pen goes to the line's baseline.
    cairo_move_to(cr_, x, y + line.baseline);
    pango_cairo_show_layout_line(cr_, line.line);
  }
  cairo_restore(cr_);
  // For centred or bottom text the height is counted from rect.top: height 30, text 15 and
  // DT_VCENTER return 7 + 15 = 22.
  return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? y - rect.top + text_height : text_height;
}

// at is the top-left of the line box; the pen is moved down by the baseline's distance from the
// line top.
void TextLayout::TextOut(const Font& font, Point at, std::string_view text, const TextStyle& style) {
  Prepare(font);
  const std::string line = WithoutLineBreaks(ValidText(text));
  pango_layout_set_text(layout_, line.data(), static_cast<int>(line.size()));
  const LaidLine laid = Lines(layout_).front();
  cairo_save(cr_);
  if (style.opaque) {
    SetSourceColor(cr_, style.background);
    cairo_rectangle(cr_, at.x, at.y, laid.width, laid.height);
    cairo_fill(cr_);
  }
  SetSourceColor(cr_, style.color);
  cairo_move_to(cr_, at.x, at.y + laid.baseline - laid.top);
  pango_cairo_show_layout_line(cr_, laid.line);
  cairo_restore(cr_);
}

}  // namespace win
