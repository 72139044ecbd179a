/*
 * Paints a static control's text itself, line by line, over whatever the parent drew, in one of
 * three font and colour styles chosen by the title and bold-small flags. Text set by WM_SETTEXT is
 * cut to text_limit_ bytes and makes the parent repaint beneath. Each paint reads the window text
 * afresh and splits it through LineCount and GetLine.
 */
#include "skin/sk_static.h"

#include <algorithm>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

bool SkStatic::Create(const ControlSetup& setup) { return CreateControl(*this, app::kStaticClass, setup); }

void SkStatic::PreSubclassWindow() {
  MakeSeeThrough(Handle());
  const std::string text = Text();
  // The cut goes to Default, not through OnSetText, so neither text_limit_ nor the parent repaint
  // applies here.
  if (text.size() > kMaxTakenText) Default(win::WM_SETTEXT, 0, reinterpret_cast<LParam>(text.substr(0, kMaxTakenText).c_str()));
}

void SkStatic::SetTextColors(win::COLORREF normal, win::COLORREF boldSmall, win::COLORREF title) {
  normal_color_ = normal;
  bold_small_color_ = boldSmall;
  title_color_ = title;
}

void SkStatic::SetSerifFont(bool on) {
  serif_ = on;
  Redraw();
}
void SkStatic::SetTitleStyle(bool on) {
  title_ = on;
  Redraw();
}
void SkStatic::SetBoldStyle(bool on) {
  bold_small_ = on;
  Redraw();
}

int SkStatic::LineCount() const {
  const std::string text = Text();
  // One more than the newlines: empty text counts 1 and "a\nb\n" counts 3, its last line empty.
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::string SkStatic::GetLine(int n) const {
  if (n < 0) return {};
  const std::string text = Text();
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string::npos) return {};
    start = newline + 1;
  }
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

LResult SkStatic::OnSetText(LParam lParam) {
  // A null text is taken as empty; the cut is by bytes.
  std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
  if (text.size() > text_limit_) text.resize(text_limit_);
  const LResult result = Default(win::WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
  // The parent's background shows through the text, so the parent repaints
  // the area, a little wider where the old glyphs may overhang.
  if (const WindowHandle parent = ParentHandle()) {
    const win::Rect under = win::GetWindowRectInParent(Handle());
    win::InvalidateRect(parent, win::Rect{under.left - 3, under.top - 3, under.right, under.bottom}, true);
  } else {
    Invalidate(true);
  }
  return result;
}

win::Font SkStatic::PaintFont() const {
  // Title wins over bold-small; since bold_small_ starts true, the serif face only shows after
  // SetBoldStyle(false).
  if (title_) return win::Font{"Tahoma", 13, win::FW_BOLD};
  if (bold_small_) return win::Font{"Tahoma", 11, win::FW_BOLD};
  win::Font font = GetFont();
  if (serif_) {
    font.face = "MS Serif";
    font.height = 10;
    font.weight = win::FW_BOLD;
  }
  return font;
}

void SkStatic::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  dc.SelectFont(PaintFont());
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  // Clipping leaves out the top row and left column.
  dc.IntersectClipRect(win::Rect{1, 1, client.right, client.bottom});
  const bool enabled = IsEnabled();
  const unsigned alignment = Style() & 0x3;
  const win::COLORREF color = title_ ? title_color_ : bold_small_ ? bold_small_color_ : normal_color_;
  const int lines = LineCount();
  int y = 0;
  for (int i = 0; i < lines; ++i) {
    const std::string line = GetLine(i);
    const win::Size extent = dc.GetTextExtent(line);
    int x = 2;  // left, and the undefined alignment 3
    if (alignment == win::SS_CENTER) x = (client.Width() - extent.cx) / 2;
    if (alignment == win::SS_RIGHT) x = client.Width() - extent.cx - 2;
    // Disabled text gets a shadow one pixel down and right, drawn first so the text covers it.
    if (!enabled) {
      dc.SetTextColor(shadow_color_);
      dc.TextOut({x + 1, y + 1}, line);
    }
    dc.SetTextColor(color);
    dc.TextOut({x, y}, line);
    // When the extent has no height, the font's height stands in; each line adds a 1-pixel gap.
    y += (extent.cy > 0 ? extent.cy : dc.GetTextMetrics().height) + 1;
  }
}

LResult SkStatic::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  if (message == win::WM_SETTEXT) return OnSetText(lParam);
  return StaticControl::OnMessage(message, wParam, lParam);
}

}  // namespace skin
