#include "skin/sk_static.h"

#include <algorithm>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

namespace {

int CountLines(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

SkStatic::~SkStatic() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool SkStatic::Create(const ControlSetup& setup) {
  if (!CreateControl(*this, "Static", SeeThrough(setup))) return false;
  PreSubclassWindow();
  return true;
}

void SkStatic::PreSubclassWindow() {
  alignment_ = win::GetWindowStyle(Handle()) & 0x3;
  text_ = win::GetWindowText(Handle()).substr(0, 255);
  line_count_ = CountLines(text_);
}

void SkStatic::SetTextColors(win::COLORREF normal, win::COLORREF boldSmall, win::COLORREF title) {
  normal_color_ = normal;
  bold_small_color_ = boldSmall;
  title_color_ = title;
}

void SkStatic::SetSerifFont(bool on) {
  serif_ = on;
  Repaint();
}
void SkStatic::SetTitleStyle(bool on) {
  title_ = on;
  Repaint();
}
void SkStatic::SetBoldStyle(bool on) {
  bold_small_ = on;
  Repaint();
}

void SkStatic::Repaint() {
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, true);
}

std::string SkStatic::GetLine(int n) const {
  if (n < 0) return {};
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t newline = text_.find('\n', start);
    if (newline == std::string::npos) return {};
    start = newline + 1;
  }
  const std::size_t end = text_.find('\n', start);
  return text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

win::LResult SkStatic::OnSetText(win::LParam lParam) {
  const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
  text_.assign(text);
  if (text_.size() > kMaxText) text_.resize(kMaxText);
  line_count_ = CountLines(text_);
  // The parent's background shows through the text, so the parent repaints
  // the area, a little wider where the old glyphs may overhang.
  const win::WindowHandle parent = win::GetParent(Handle());
  if (parent) {
    const win::Rect under = win::GetWindowRectInParent(Handle());
    const win::Rect area{under.left - 3, under.top - 3, under.right, under.bottom};
    win::InvalidateRect(parent, area, true);
  } else {
    Repaint();
  }
  // The window text follows too, so GetWindowText reads what is shown.
  return Window::WindowProc(win::WM_SETTEXT, 0, reinterpret_cast<win::LParam>(text_.c_str()));
}

win::Font SkStatic::PaintFont() const {
  if (title_) return win::Font{"Tahoma", 13, win::FW_BOLD};
  if (bold_small_) return win::Font{"Tahoma", 11, win::FW_BOLD};
  win::Font font = font_;
  if (serif_) {
    font.face = "MS Serif";
    font.height = 10;
    font.weight = win::FW_BOLD;
  }
  return font;
}

void SkStatic::OnPaint() {
  win::PaintScope paint(Handle());
  win::DeviceContext& dc = paint.Dc();
  const win::Rect client = win::GetClientRect(Handle());
  dc.SelectFont(PaintFont());
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.IntersectClipRect(win::Rect{1, 1, client.right, client.bottom});
  const bool enabled = win::IsWindowEnabled(Handle());
  const win::COLORREF color = title_ ? title_color_ : bold_small_ ? bold_small_color_ : normal_color_;
  int y = 0;
  for (int i = 0; i < line_count_; ++i) {
    const std::string line = GetLine(i);
    const win::Size extent = dc.GetTextExtent(line);
    int x = 2;  // left, and the undefined alignment 3
    if (alignment_ == win::SS_CENTER) x = (client.Width() - extent.cx) / 2;
    if (alignment_ == win::SS_RIGHT) x = client.Width() - extent.cx - 2;
    if (!enabled) {
      dc.SetTextColor(shadow_color_);
      dc.TextOut({x + 1, y + 1}, line);
    }
    dc.SetTextColor(color);
    dc.TextOut({x, y}, line);
    y += (extent.cy > 0 ? extent.cy : dc.GetTextMetrics().height) + 1;
  }
}

win::LResult SkStatic::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_SETTEXT:
      return OnSetText(lParam);
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT:
      OnPaint();
      return 0;
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace skin
