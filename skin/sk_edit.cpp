#include "skin/sk_edit.h"

#include <algorithm>
#include <cstring>

#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "skin/sk_messages.h"
#include "platform/app/clipboard.h"

namespace skin {

namespace {

constexpr std::uintptr_t kCaretTimer = 1;
constexpr unsigned kCaretBlinkMs = 500;

bool KeyDown(unsigned key) { return (win::GetKeyState(key) & 0x8000) != 0; }

bool IsNumericText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; });
}

// The character a key types into a numeric field; 0 for none.
char TypedCharacter(unsigned key) {
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  if (key >= win::VK_NUMPAD0 && key <= win::VK_NUMPAD0 + 9) return static_cast<char>('0' + (key - win::VK_NUMPAD0));
  if (key == win::VK_OEM_PERIOD || key == win::VK_DECIMAL) return '.';
  if (key == win::VK_OEM_MINUS || key == win::VK_SUBTRACT) return '-';
  return 0;
}

}  // namespace

SkEdit::SkEdit()
    : text_color_(TheSkinTable().editTextColor),
      disabled_text_color_(TheSkinTable().editDisabledTextColor),
      caret_color_(TheSkinTable().editCaretColor),
      face_(TheSkinTable().editFace),
      selection_(TheSkinTable().editSelection) {}

SkEdit::~SkEdit() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool SkEdit::Create(const ControlSetup& setup) {
  ControlSetup empty = setup;
  empty.text.clear();
  if (!CreateControl(*this, "Button", empty)) return false;
  text_.clear();
  MeasureText();
  return true;
}

void SkEdit::SetText(const std::string& text) {
  text_ = text.substr(0, kMaxText);
  const int length = static_cast<int>(text_.size());
  caret_ = std::min(caret_, length);
  anchor_ = std::min(anchor_, length);
  moving_end_ = std::min(moving_end_, length);
  MeasureText();
  Repaint();
}

bool SkEdit::GetText(char* buffer, std::size_t size) const {
  if (buffer && text_.size() < size) std::memcpy(buffer, text_.c_str(), text_.size() + 1);
  return true;
}

void SkEdit::EnableAndRedraw(bool enable) { skin::EnableAndRedraw(Handle(), enable); }

void SkEdit::SetFont(const win::Font& font) {
  font_ = font;
  MeasureText();
  Repaint();
}

void SkEdit::MeasureText() {
  win::DeviceContext measure;
  measure.SelectFont(font_);
  boundaries_.assign(1, 3);
  for (char c : text_) {
    const int width = measure.GetTextExtent(std::string(1, c)).cx;
    boundaries_.push_back(static_cast<std::int16_t>(boundaries_.back() + width));
  }
}

int SkEdit::HitIndex(int x) const {
  for (std::size_t i = 0; i < text_.size(); ++i)
    if (boundaries_[i] - 4 < x && x <= boundaries_[i + 1] - 4) return static_cast<int>(i);
  return -1;
}

void SkEdit::CollapseOnto(int index) {
  caret_ = index;
  anchor_ = index;
  moving_end_ = index;
}

void SkEdit::PostUpdate() {
  const win::WindowHandle parent = win::GetParent(Handle());
  if (!parent) return;
  const auto id = static_cast<std::uint16_t>(win::GetDlgCtrlID(Handle()));
  win::PostMessage(parent, win::WM_COMMAND, win::MakeLong(id, EN_UPDATE), static_cast<win::LParam>(Handle()));
}

void SkEdit::Repaint() {
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, false);
}

void SkEdit::RepaintCaretStrip() {
  if (!IsCreated()) return;
  const int x = boundaries_[static_cast<std::size_t>(caret_)];
  const win::Rect strip{x - 1, 0, x + 2, win::GetClientRect(Handle()).bottom};
  win::InvalidateRect(Handle(), strip, false);
}

void SkEdit::DeleteRange(int from, int to) {
  text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  CollapseOnto(from);
  MeasureText();
  PostUpdate();
  Repaint();
}

void SkEdit::DeleteSelection() {
  if (!HasSelection()) {
    anchor_ = moving_end_ = caret_;
    return;
  }
  DeleteRange(std::min(anchor_, moving_end_), std::max(anchor_, moving_end_));
}

void SkEdit::Insert(const std::string& text) {
  const std::size_t selected = static_cast<std::size_t>(std::abs(anchor_ - moving_end_));
  // A refused insertion leaves the text as it was, selection included.
  const bool fits = text_.size() - selected + text.size() <= kMaxText;
  const bool allowed = !numeric_only_ || IsNumericText(text);
  if (fits && allowed && !text.empty()) {
    DeleteSelection();
    text_.insert(static_cast<std::size_t>(caret_), text);
    CollapseOnto(caret_ + static_cast<int>(text.size()));
    MeasureText();
    Repaint();
  }
  PostUpdate();
}

void SkEdit::CopySelection() const {
  if (!HasSelection()) return;
  const int low = std::min(anchor_, moving_end_);
  const int high = std::max(anchor_, moving_end_);
  app::SetClipboardText(text_.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low)));
}

bool SkEdit::PreTranslateMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message != win::WM_KEYDOWN) return false;
  const auto key = static_cast<unsigned>(wParam);
  if (key == win::VK_TAB) return false;
  const int length = static_cast<int>(text_.size());
  const bool control = KeyDown(win::VK_CONTROL);
  switch (key) {
    case win::VK_SHIFT:
    case win::VK_CONTROL:
      break;
    case win::VK_BACK:
      if (HasSelection())
        DeleteSelection();
      else if (caret_ > 0)
        DeleteRange(caret_ - 1, caret_);
      break;
    case win::VK_DELETE:
      if (HasSelection())
        DeleteSelection();
      else if (caret_ < length)
        DeleteRange(caret_, caret_ + 1);
      break;
    case win::VK_LEFT:
    case win::VK_RIGHT: {
      const int step = key == win::VK_LEFT ? -1 : 1;
      if (KeyDown(win::VK_SHIFT)) {
        moving_end_ = std::clamp(moving_end_ + step, 0, length);
        caret_ = moving_end_;
      } else {
        CollapseOnto(std::clamp(caret_ + step, 0, length));
      }
      Repaint();
      break;
    }
    default:
      if (control && key == 'C') {
        CopySelection();
      } else if (control && key == 'X') {
        CopySelection();
        DeleteSelection();
      } else if (control && key == 'V') {
        Insert(app::GetClipboardText());
      } else if (!control) {
        if (const char typed = TypedCharacter(key)) Insert(std::string(1, typed));
      }
      break;
  }
  if (const win::WindowHandle parent = win::GetParent(Handle()))
    win::SendMessage(parent, WM_SKEDITKEY, static_cast<win::WParam>(Handle()), 0);
  return true;
}

void SkEdit::OnLButtonDown(int x) {
  const int hit = HitIndex(x);
  const int index = hit < 0 ? static_cast<int>(text_.size()) : hit;
  const bool had_selection = HasSelection();
  CollapseOnto(index);
  last_hit_ = index;
  if (had_selection) Repaint();
  mouse_selecting_ = true;
  win::SetFocus(Handle());
  win::SetCapture(Handle());
  Repaint();
}

void SkEdit::OnMouseMove(int x) {
  if (!mouse_selecting_) return;
  int index = HitIndex(x);
  if (index < 0) index = x <= boundaries_[0] ? 0 : static_cast<int>(text_.size());
  if (index == last_hit_) return;
  last_hit_ = index;
  moving_end_ = caret_ = index;
  Repaint();
}

void SkEdit::OnPaint() {
  win::PaintScope paint(Handle());
  win::DeviceContext& dc = paint.Dc();
  const win::Rect client = win::GetClientRect(Handle());
  const int w = client.Width();
  const int h = client.Height();
  const win::Bitmap& face = BitmapOrEmpty(face_);
  if (!face.IsEmpty()) {
    dc.StretchBlt(client, face, win::Rect{0, 0, face.Width(), face.Height()});
    dc.StretchBlt(win::Rect{0, 1, 1, h - 1}, face, win::Rect{0, 0, 1, 1});
    dc.StretchBlt(win::Rect{w - 1, 1, w, h - 1}, face, win::Rect{0, 0, 1, 1});
  }
  const win::Bitmap& selection = BitmapOrEmpty(selection_);
  if (HasSelection() && !selection.IsEmpty()) {
    const auto saved = dc.Save();
    const int low = boundaries_[static_cast<std::size_t>(std::min(anchor_, moving_end_))];
    const int high = boundaries_[static_cast<std::size_t>(std::max(anchor_, moving_end_))];
    dc.IntersectClipRect(win::Rect{low, 3, high, h - 3});
    dc.TileBitmap(win::Rect{low, 3, high, h - 3}, selection, {0, 0});
    dc.Restore(saved);
  }
  dc.SelectFont(font_);
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.SetTextColor(win::IsWindowEnabled(Handle()) ? text_color_ : disabled_text_color_);
  const int text_height = dc.GetTextMetrics().height;
  dc.TextOut({3, (h - text_height) / 2}, text_);
  if (caret_visible_) {
    const int x = boundaries_[static_cast<std::size_t>(caret_)];
    dc.FillRect(win::Rect{x, 3, x + 1, h - 3}, caret_color_);
  }
}

win::LResult SkEdit::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_KEYDOWN:
      if (PreTranslateMessage(message, wParam, lParam)) return 0;
      break;
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT:
      OnPaint();
      return 0;
    case win::WM_LBUTTONDOWN:
      OnLButtonDown(win::PointFromParam(lParam).x);
      return 0;
    case win::WM_MOUSEMOVE:
      OnMouseMove(win::PointFromParam(lParam).x);
      return 0;
    case win::WM_LBUTTONUP:
      mouse_selecting_ = false;
      if (win::GetCapture() == Handle()) win::ReleaseCapture();
      if (HasSelection()) Repaint();
      return 0;
    case win::WM_LBUTTONDBLCLK: {
      const int length = static_cast<int>(text_.size());
      anchor_ = 0;
      moving_end_ = caret_ = length;
      Repaint();
      return 0;
    }
    case win::WM_SETFOCUS:
      caret_visible_ = true;
      win::SetTimer(Handle(), kCaretTimer, kCaretBlinkMs);
      RepaintCaretStrip();
      return 0;
    case win::WM_KILLFOCUS:
      win::KillTimer(Handle(), kCaretTimer);
      caret_visible_ = false;
      anchor_ = moving_end_ = 0;
      mouse_selecting_ = false;
      Repaint();
      return 0;
    case win::WM_TIMER:
      if (wParam == kCaretTimer) {
        caret_visible_ = !caret_visible_;
        RepaintCaretStrip();
        return 0;
      }
      break;
    default:
      break;
  }
  return Window::WindowProc(message, wParam, lParam);
}

}  // namespace skin
