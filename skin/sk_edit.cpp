/*
 * Implements a skinned single-line numeric field. The text, anchor and caret stay in the base
 * edit, while all editing, drawing and mouse handling is done here. Keys reach HandleKey through
 * PreTranslateMessage or a sent WM_KEYDOWN; it edits through Insert, DeleteRange and
 * DeleteSelection, which change the text with ReplaceChars and post EN_UPDATE, and then it sends
 * WM_SKEDITKEY to the parent. Boundaries caches the x of each character boundary for the measured
 * text and font; hit testing, the selection band and the caret all index it, from 0 up to the text
 * length. A timer toggles the caret while the field has the focus.
 */
#include "skin/sk_edit.h"

#include <algorithm>
#include <cstring>

#include "platform/app/clipboard.h"
#include "platform/app/text_utf.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "skin/sk_messages.h"

namespace skin {

namespace {

constexpr std::uintptr_t kCaretTimer = 1;
constexpr unsigned kCaretBlinkMs = 500;
// This is the left margin: the text is drawn at this x, and the first boundary sits here.
constexpr int kFirstBoundary = 3;

// The high bit of the key state is set while the key is down.
bool IsKeyDown(unsigned key) { return (win::GetKeyState(key) & 0x8000) != 0; }

bool IsNumericText(const std::u32string& text) {
  // Only the characters are checked, not their order or count, so "1-2..3" passes.
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.' || c == U'-'; });
}

// The character a key types into a numeric field; 0 for none.
char32_t TypedCharacter(unsigned key) {
  if (key >= '0' && key <= '9') return static_cast<char32_t>(key);
  // Numeric keypad keys map by their offset from VK_NUMPAD0, so VK_NUMPAD0 + 7 gives U'7'.
  if (key >= win::VK_NUMPAD0 && key <= win::VK_NUMPAD0 + 9) return U'0' + (key - win::VK_NUMPAD0);
  if (key == win::VK_OEM_PERIOD || key == win::VK_DECIMAL) return U'.';
  if (key == win::VK_OEM_MINUS || key == win::VK_SUBTRACT) return U'-';
  return 0;
}

}  // namespace

SkEdit::SkEdit()
    : text_color_(TheSkinTable().editTextColor),
      disabled_text_color_(TheSkinTable().editDisabledTextColor),
      caret_color_(TheSkinTable().editCaretColor),
      face_(TheSkinTable().editFace),
      selection_(TheSkinTable().editSelection) {}

bool SkEdit::Create(const ControlSetup& setup) { return CreateControl(*this, app::kEditClass, setup); }

void SkEdit::PreSubclassWindow() {
  // The layout's text is dropped: the field starts empty.
  ReplaceChars(0, static_cast<int>(Chars().size()), {});
  // The base edit's limit matches kMaxText, the bound that Insert and OnSetText also enforce.
  SetLimitText(kMaxText);
}

bool SkEdit::GetText(char* buffer, std::size_t size) const {
  const std::string text = GetText();
  // Nothing is written when the buffer is null or too small; 5 characters need a size of at least
  // 6. The result is true either way.
  if (buffer && text.size() < size) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

void SkEdit::EnableAndRedraw(bool enable) { skin::EnableAndRedraw(Handle(), enable); }

const std::vector<std::int16_t>& SkEdit::Boundaries() const {
  // The cache is reused only when both the text and the font equal those last measured. An empty
  // cache always measures.
  if (!boundaries_.empty() && measured_text_ == Chars() && measured_font_ == GetFont()) return boundaries_;
  measured_text_ = Chars();
  measured_font_ = GetFont();
  win::DeviceContext measure;
  measure.SelectFont(measured_font_);
  boundaries_.assign(1, kFirstBoundary);
  for (char32_t c : measured_text_) {
    // Each character is measured on its own, so with 7-pixel digits "12" gives boundaries 3, 10,
    // 17.
    const int width = measure.GetTextExtent(app::EncodeUtf8(std::u32string(1, c))).cx;
    boundaries_.push_back(static_cast<std::int16_t>(boundaries_.back() + width));
  }
  return boundaries_;
}

int SkEdit::HitIndex(int x) const {
  const auto& xs = Boundaries();
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    if (xs[i] - 4 < x && x <= xs[i + 1] - 4) return static_cast<int>(i);
  return -1;
}

void SkEdit::PostUpdate() {
  const WindowHandle parent = ParentHandle();
  if (!parent) return;
  win::PostMessage(parent, win::WM_COMMAND, app::CommandParam(Id(), app::EN_UPDATE), static_cast<LParam>(Handle()));
}

void SkEdit::RepaintCaretStrip() {
  if (!IsCreated()) return;
  // Only a strip three pixels wide around the caret's boundary is repainted; it covers the
  // one-pixel caret Paint draws.
  const int x = Boundaries()[static_cast<std::size_t>(Caret())];
  win::InvalidateRect(Handle(), win::Rect{x - 1, 0, x + 2, ClientRect().bottom}, false);
}

void SkEdit::DeleteRange(int from, int to) {
  ReplaceChars(from, to, {});
  PostUpdate();
  Invalidate(false);
}

void SkEdit::DeleteSelection() {
  if (!HasSelection()) {
    CollapseOnto(Caret());
    return;
  }
  DeleteRange(SelStart(), SelEnd());
}

void SkEdit::Insert(const std::u32string& text) {
  const std::size_t selected = static_cast<std::size_t>(SelEnd() - SelStart());
  // A refused insertion leaves the text as it was, selection included.
  const bool fits = Chars().size() - selected + text.size() <= static_cast<std::size_t>(kMaxText);
  const bool allowed = !numeric_only_ || IsNumericText(text);
  if (fits && allowed && !text.empty()) {
    // The selection is deleted first, so the new text lands at the caret where the selection
    // began. DeleteSelection posts its own EN_UPDATE, so replacing a selection posts two.
    DeleteSelection();
    ReplaceChars(Caret(), Caret(), text);
    Invalidate(false);
  }
  // EN_UPDATE is posted even when the insertion is refused.
  PostUpdate();
}

void SkEdit::CopySelection() const {
  if (!HasSelection()) return;
  app::SetClipboardText(app::EncodeUtf8(Chars().substr(static_cast<std::size_t>(SelStart()),
                                                       static_cast<std::size_t>(SelEnd() - SelStart()))));
}

bool SkEdit::HandleKey(unsigned key) {
  if (key == win::VK_TAB) return false;
  const int length = static_cast<int>(Chars().size());
  const bool control = IsKeyDown(win::VK_CONTROL);
  switch (key) {
    case win::VK_SHIFT:
    case win::VK_CONTROL:
      break;
    case win::VK_BACK:
      if (HasSelection())
        DeleteSelection();
      else if (Caret() > 0)
        DeleteRange(Caret() - 1, Caret());
      break;
    case win::VK_DELETE:
      if (HasSelection())
        DeleteSelection();
      else if (Caret() < length)
        DeleteRange(Caret(), Caret() + 1);
      break;
    case win::VK_LEFT:
    case win::VK_RIGHT: {
      // The caret is clamped, so an arrow at either end leaves it in place. With Shift held the
      // anchor stays put, and the selection grows or shrinks.
      const int moved = std::clamp(Caret() + (key == win::VK_LEFT ? -1 : 1), 0, length);
      if (IsKeyDown(win::VK_SHIFT))
        PlaceSelection(Anchor(), moved);
      else
        CollapseOnto(moved);
      Invalidate(false);
      break;
    }
    default:
      // Control shortcuts depend on the key state at the moment the key is handled.
      if (control && key == 'C') {
        CopySelection();
      } else if (control && key == 'X') {
        CopySelection();
        DeleteSelection();
      } else if (control && key == 'V') {
        Insert(app::DecodeUtf8(app::GetClipboardText()));
      } else if (!control) {
        // Keys that type nothing, letters and Home for example, change nothing.
        if (const char32_t typed = TypedCharacter(key)) Insert(std::u32string(1, typed));
      }
      break;
  }
  // The parent hears of every key handled here, Shift or Control alone and keys that changed
  // nothing included.
  if (const WindowHandle parent = ParentHandle())
    win::SendMessage(parent, WM_SKEDITKEY, static_cast<WParam>(Handle()), 0);
  return true;
}

bool SkEdit::PreTranslateMessage(const win::PostedMessage& message) {
  if (message.message != win::WM_KEYDOWN || message.window != Handle()) return false;
  return HandleKey(static_cast<unsigned>(message.wParam));
}

LResult SkEdit::OnSetText(LParam lParam) {
  // A null lParam clears the text; longer text is cut to kMaxText characters.
  std::u32string text = app::DecodeUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
  if (text.size() > static_cast<std::size_t>(kMaxText)) text.resize(kMaxText);
  const int anchor = Anchor();
  const int caret = Caret();
  ReplaceChars(0, static_cast<int>(Chars().size()), text);
  // The old anchor and caret are put back on the new text, so setting the text does not move them.
  PlaceSelection(anchor, caret);
  Invalidate(false);
  return 1;
}

void SkEdit::OnLButtonDown(int x) {
  const int hit = HitIndex(x);
  // A click beyond every character's range puts the caret at the end.
  const int index = hit < 0 ? static_cast<int>(Chars().size()) : hit;
  CollapseOnto(index);
  last_hit_ = index;
  mouse_selecting_ = true;
  const WindowHandle self = Handle();
  if (win::GetFocus() != self) win::SetFocus(self);
  // Setting focus runs other handlers, so capture is taken only if the window still exists.
  if (!win::IsWindow(self)) return;
  win::SetCapture(self);
  Invalidate(false);
}

void SkEdit::OnMouseMove(int x) {
  if (!mouse_selecting_) return;
  int index = HitIndex(x);
  // In a drag off the text, x at or left of the first boundary selects to the start; anything else
  // selects to the end.
  if (index < 0) index = x <= Boundaries()[0] ? 0 : static_cast<int>(Chars().size());
  // Moves within the same index neither change the selection nor repaint.
  if (index == last_hit_) return;
  last_hit_ = index;
  PlaceSelection(Anchor(), index);
  Invalidate(false);
}

void SkEdit::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  const int w = client.Width();
  const int h = client.Height();
  const win::Bitmap& face = BitmapOrEmpty(face_);
  if (!face.IsEmpty()) {
    dc.StretchBlt(client, face, win::Rect{0, 0, face.Width(), face.Height()});
    // The face's top-left pixel is stretched into one-pixel columns at the left and right edges,
    // from row 1 to row h - 2.
    dc.StretchBlt(win::Rect{0, 1, 1, h - 1}, face, win::Rect{0, 0, 1, 1});
    dc.StretchBlt(win::Rect{w - 1, 1, w, h - 1}, face, win::Rect{0, 0, 1, 1});
  }
  const auto& xs = Boundaries();
  const win::Bitmap& selection = BitmapOrEmpty(selection_);
  if (HasSelection() && !selection.IsEmpty()) {
    const auto saved = dc.Save();
    // The band spans the selected characters' boundaries and is inset three pixels top and bottom,
    // like the caret.
    const win::Rect band{xs[static_cast<std::size_t>(SelStart())], 3, xs[static_cast<std::size_t>(SelEnd())], h - 3};
    dc.IntersectClipRect(band);
    dc.TileBitmap(band, selection, {0, 0});
    dc.Restore(saved);
  }
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.SetTextColor(IsEnabled() ? text_color_ : disabled_text_color_);
  const int text_height = dc.GetTextMetrics().height;
  // The text starts at the first boundary, so it lines up with the measured positions, and is
  // centred vertically on the font's line height.
  dc.TextOut({kFirstBoundary, (h - text_height) / 2}, GetText());
  if (caret_visible_) {
    const int x = xs[static_cast<std::size_t>(Caret())];
    dc.FillRect(win::Rect{x, 3, x + 1, h - 3}, caret_color_);
  }
}

LResult SkEdit::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_KEYDOWN:
      // Keys that came without the pre-translation (sent, not routed).
      HandleKey(static_cast<unsigned>(wParam));
      return 0;
    case win::WM_CHAR:
      return 0;  // typing is read from the keys themselves
    case win::WM_SETTEXT:
      return OnSetText(lParam);
    case app::WM_COPY:
      CopySelection();
      return 0;
    case app::WM_CUT:
      CopySelection();
      DeleteSelection();
      return 0;
    case app::WM_PASTE:
      Insert(app::DecodeUtf8(app::GetClipboardText()));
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
      if (HasSelection()) Invalidate(false);
      return 0;
    case win::WM_CAPTURECHANGED:
      // lParam names the window gaining capture; capture going to any other window ends a drag.
      if (static_cast<WindowHandle>(lParam) != Handle()) mouse_selecting_ = false;
      return 0;
    case win::WM_LBUTTONDBLCLK:
      PlaceSelection(0, static_cast<int>(Chars().size()));
      Invalidate(false);
      return 0;
    case win::WM_SETFOCUS:
      caret_visible_ = true;
      win::SetTimer(Handle(), kCaretTimer, kCaretBlinkMs);
      // The caret shows at once on focus and then toggles every 500 ms.
      RepaintCaretStrip();
      return Edit::OnMessage(message, wParam, lParam);
    case win::WM_KILLFOCUS:
      win::KillTimer(Handle(), kCaretTimer);
      caret_visible_ = false;
      // The selection goes with the focus; the caret stays where it was.
      CollapseOnto(Caret());
      mouse_selecting_ = false;
      Invalidate(false);
      return Edit::OnMessage(message, wParam, lParam);
    case win::kTimerMessage:
      // Timers other than the caret's go on to the base edit.
      if (wParam == kCaretTimer) {
        caret_visible_ = !caret_visible_;
        RepaintCaretStrip();
        return 0;
      }
      return Edit::OnMessage(message, wParam, lParam);
    default:
      return Edit::OnMessage(message, wParam, lParam);
  }
}

}  // namespace skin
