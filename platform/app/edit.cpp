/*
 * Implements a single-line edit control over a string of code points. Keys, characters and mouse
 * messages arrive through OnMessage, change the text and the anchor and caret through Insert,
 * DeleteRange and MoveCaret, and then Changed scrolls, repaints and notifies the parent. Every
 * pixel position comes from Boundaries, which measures the shown text (stars for a password).
 * TextLeft, HitTest, ScrollToCaret and PaintText all place the text by those measurements and the
 * horizontal scroll. Subclasses edit the same state through ReplaceChars and PlaceSelection, which
 * leave scrolling, repainting and notifying to their caller.
 */
#include "platform/app/edit.h"

#include <algorithm>
#include <cstring>

#include "platform/app/clipboard.h"
#include "platform/app/text_utf.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"

namespace app {
namespace {
// Pixels between the client edge and the text of a left-aligned, unscrolled field, and the gap
// kept at the right for right-aligned text.
constexpr int kMargin = 3;
// SetLimitText uses this when it is given zero or less, which leaves the text in effect unlimited.
constexpr int kLargestLimit = 0x7FFFFFFE;
// The high bit of the key state marks a key that is held down.
bool KeyDown(unsigned key) { return (win::GetKeyState(key) & 0x8000) != 0; }
}  // namespace

std::string Edit::GetText() const { return EncodeUtf8(text_); }

// A password shows one star per code point, so measuring and hit-testing work on the stars, never
// on the hidden characters.
std::u32string Edit::Shown() const {
  return (Style() & ES_PASSWORD) ? std::u32string(text_.size(), U'*') : text_;
}

// A negative start collapses the selection onto the caret. Otherwise the caret may end up before
// the anchor: on a 5-character text, SetSel(4, 1) selects [1, 4) with the caret at 1, and
// SetSel(2, -1) selects [2, 5).
void Edit::SetSel(int start, int end) {
  const int length = static_cast<int>(text_.size());
  if (start < 0) {
    anchor_ = caret_;
  } else {
    if (end < 0 || end > length) end = length;
    anchor_ = std::clamp(start, 0, length);
    caret_ = std::clamp(end, 0, length);
  }
  ScrollToCaret();
  Redraw();
}

// If `to` is before `from`, it is clamped up to `from`, so a reversed range inserts without
// deleting. The limit is not applied here.
void Edit::ReplaceChars(int from, int to, const std::u32string& piece) {
  const int length = static_cast<int>(text_.size());
  from = std::clamp(from, 0, length);
  to = std::clamp(to, from, length);
  text_.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), piece);
  caret_ = anchor_ = from + static_cast<int>(piece.size());
}

void Edit::PlaceSelection(int anchor, int caret) {
  const int length = static_cast<int>(text_.size());
  anchor_ = std::clamp(anchor, 0, length);
  caret_ = std::clamp(caret, 0, length);
}

// A limit of zero or less means the largest limit.
void Edit::SetLimitText(int limit) { limit_ = limit <= 0 ? kLargestLimit : limit; }

// Program text is cut at the limit like typed text, but with userEdit false it sends no
// EN_MAXTEXT.
void Edit::ReplaceSel(const std::string& text) {
  if (Insert(DecodeUtf8(text), false)) Changed();
}

// Scrolls before repainting so the repaint uses the new scroll. EN_UPDATE always goes before
// EN_CHANGE.
void Edit::Changed() {
  ScrollToCaret();
  Redraw();
  NotifyParent(EN_UPDATE);
  NotifyParent(EN_CHANGE);
}

// Callers pass a range that lies within the text. An empty range returns false so that the caller
// sends no notification.
bool Edit::DeleteRange(int from, int to) {
  if (from >= to) return false;
  text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  caret_ = anchor_ = from;
  return true;
}

// The selection is deleted first, so the room is measured without it. With a limit of 10 and 8
// characters left, inserting "abcd" puts in "ab" and reports the cut. A text already over the
// limit leaves no room rather than a negative one. A deleted selection counts as a change even
// when nothing is inserted.
bool Edit::Insert(const std::u32string& text, bool userEdit) {
  bool changed = DeleteRange(SelStart(), SelEnd());
  std::u32string piece = text;
  const auto room = static_cast<std::size_t>(std::max(0, limit_ - static_cast<int>(text_.size())));
  bool cut = false;
  if (piece.size() > room) {
    piece.resize(room);
    cut = true;
  }
  if (!piece.empty()) {
    text_.insert(static_cast<std::size_t>(caret_), piece);
    caret_ += static_cast<int>(piece.size());
    anchor_ = caret_;
    changed = true;
  }
  if (cut && userEdit) NotifyParent(EN_MAXTEXT);
  return changed;
}

void Edit::MoveCaret(int to, bool extend) {
  caret_ = std::clamp(to, 0, static_cast<int>(text_.size()));
  if (!extend) anchor_ = caret_;
  ScrollToCaret();
  Redraw();
}

// Entry i is the width of the first i shown characters, so there are length + 1 entries and the
// last one is the whole text's width. Each prefix is measured again with the control's font, so
// the cost grows with the square of the length.
std::vector<int> Edit::Boundaries() {
  win::DeviceContext measure;
  measure.SelectFont(font_);
  const std::u32string shown = Shown();
  std::vector<int> xs{0};
  for (std::size_t i = 1; i <= shown.size(); ++i)
    xs.push_back(measure.GetTextExtent(EncodeUtf8(shown.substr(0, i))).cx);
  return xs;
}

// ES_CENTER is checked before ES_RIGHT. In a client 100 pixels wide, a 40-pixel text starts at 30
// when centred and at 57 when right-aligned. The right-aligned start never goes below 1.
std::optional<int> Edit::AlignedLeft(int width) {
  const std::uint32_t align = Style() & (ES_CENTER | ES_RIGHT);
  if (!align || !IsCreated()) return std::nullopt;
  const int client = ClientRect().Width();
  // A text wider than the inside of the control scrolls from the left.
  if (width > client - 2) return std::nullopt;
  if (align & ES_CENTER) return (client - width) / 2;
  return std::max(1, client - kMargin - width);
}

int Edit::TextLeft() {
  if (const auto left = AlignedLeft(Boundaries().back())) return *left;
  return kMargin - scroll_;
}

// Returns the caret position nearest to x. A point past the middle of a character falls after it.
// With boundaries {0, 8, 16} and the text starting at 3, x = 10 gives 7, which is not below 4 but
// is below 12, so the result is 1. Points past the end give the length.
int Edit::HitTest(int x) {
  const std::vector<int> xs = Boundaries();
  const int textX = x - TextLeft();
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    if (textX < (xs[i] + xs[i + 1]) / 2) return static_cast<int>(i);
  return static_cast<int>(xs.size()) - 1;
}

// Aligned text that fits never scrolls. Otherwise, a caret past the right edge is brought to that
// edge. A caret left of the scroll is placed a third of the width in. With a width of 94, a caret
// at 200 scrolls to 106; a caret that then moves to 50 scrolls to 19.
void Edit::ScrollToCaret() {
  if (!IsCreated()) return;
  if (AlignedLeft(Boundaries().back())) {
    scroll_ = 0;
    return;
  }
  const int width = std::max(1, ClientRect().Width() - 2 * kMargin);
  const int x = Boundaries()[static_cast<std::size_t>(caret_)];
  if (x - scroll_ > width) scroll_ = x - width;
  if (x < scroll_) scroll_ = std::max(0, x - width / 3);
}

// Navigation keys work in a read-only field; only the deleting keys check it. The Ctrl shortcuts
// compare the virtual key codes of uppercase letters and go through Send, so a subclass that
// handles WM_COPY, WM_CUT or WM_PASTE sees them too.
void Edit::KeyDown(unsigned key) {
  const bool shift = app::KeyDown(win::VK_SHIFT);
  const bool control = app::KeyDown(win::VK_CONTROL);
  const int length = static_cast<int>(text_.size());
  switch (key) {
    case win::VK_LEFT:
      // Without Shift, an existing selection collapses to its near edge instead of moving the
      // caret one step.
      if (!shift && SelStart() != SelEnd()) MoveCaret(SelStart(), false);
      else MoveCaret(caret_ - 1, shift);
      return;
    case win::VK_RIGHT:
      if (!shift && SelStart() != SelEnd()) MoveCaret(SelEnd(), false);
      else MoveCaret(caret_ + 1, shift);
      return;
    case win::VK_HOME:
      MoveCaret(0, shift);
      return;
    case win::VK_END:
      MoveCaret(length, shift);
      return;
    case win::VK_BACK:
      if (IsReadOnly()) return;
      // Backspace at position 0 and Delete at the end give an empty range, so nothing changes and
      // nothing is sent.
      if (SelStart() != SelEnd() ? DeleteRange(SelStart(), SelEnd()) : DeleteRange(caret_ - 1 < 0 ? 0 : caret_ - 1, caret_))
        Changed();
      return;
    case win::VK_DELETE:
      if (IsReadOnly()) return;
      if (SelStart() != SelEnd() ? DeleteRange(SelStart(), SelEnd()) : DeleteRange(caret_, std::min(caret_ + 1, length)))
        Changed();
      return;
    default:
      break;
  }
  if (!control) return;
  switch (key) {
    case 'A':
      SetSel(0, -1);
      return;
    case 'C':
      Send(WM_COPY, 0, 0);
      return;
    case 'X':
      Send(WM_CUT, 0, 0);
      return;
    case 'V':
      Send(WM_PASTE, 0, 0);
      return;
    default:
      return;
  }
}

// Control characters and DEL are dropped; Ctrl+A, C, X and V are handled in KeyDown instead. Ctrl
// held with Alt still types, as AltGr reports itself that way.
void Edit::Char(char32_t c) {
  if (c < 0x20 || c == 0x7F || IsReadOnly()) return;
  if (app::KeyDown(win::VK_CONTROL) && !app::KeyDown(win::VK_MENU)) return;
  if ((Style() & ES_NUMBER) && (c < U'0' || c > U'9')) return;
  if (Insert(std::u32string(1, c), true)) Changed();
}

LResult Edit::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case win::WM_CREATE: {
      const LResult result = Control::OnMessage(message, wParam, lParam);
      // The base handler runs first; after it, the initial text is taken from the creation
      // parameters.
      text_ = DecodeUtf8(reinterpret_cast<const win::CreateParams*>(lParam)->text);
      return result;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case win::WM_SETTEXT: {
      // A new text resets the caret, the anchor and the scroll to the start. Like Changed, it
      // repaints and sends EN_UPDATE and EN_CHANGE, but the limit is not applied here.
      text_ = DecodeUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
      caret_ = anchor_ = 0;
      scroll_ = 0;
      Redraw();
      NotifyParent(EN_UPDATE);
      NotifyParent(EN_CHANGE);
      return 1;
    }
    case win::WM_GETTEXTLENGTH:
      // The length is counted in UTF-8 bytes, not in characters.
      return static_cast<LResult>(GetText().size());
    case win::WM_GETTEXT: {
      // wParam is the buffer size including the terminator. With a size of 4 and the text "hello",
      // "hel" is copied and 3 is returned.
      if (wParam == 0 || lParam == 0) return 0;
      const std::string text = GetText();
      const std::size_t copied = std::min<std::size_t>(text.size(), wParam - 1);
      auto* buffer = reinterpret_cast<char*>(lParam);
      std::memcpy(buffer, text.data(), copied);
      buffer[copied] = '\0';
      return static_cast<LResult>(copied);
    }
    case win::WM_KEYDOWN:
      KeyDown(static_cast<unsigned>(wParam));
      return 0;
    case win::WM_CHAR:
      Char(static_cast<char32_t>(wParam));
      return 0;
    case win::WM_LBUTTONDOWN: {
      const bool hadFocus = win::GetFocus() == self;
      // Taking the focus can run handlers that destroy this window, so the window is checked
      // before it is used again.
      if (!hadFocus) win::SetFocus(self);
      if (!win::IsWindow(self)) return 0;
      // Select-all applies only to a click that gave this control the focus, and only if the focus
      // really arrived.
      if (!hadFocus && select_all_on_click_ && win::GetFocus() == self) {
        SetSel(0, -1);
        return 0;
      }
      MoveCaret(HitTest(win::PointFromParam(lParam).x), (wParam & win::MK_SHIFT) != 0);
      selecting_ = true;
      win::SetCapture(self);
      return 0;
    }
    case win::WM_MOUSEMOVE:
      if (selecting_) {
        const int at = HitTest(win::PointFromParam(lParam).x);
        if (at != caret_) MoveCaret(at, true);
      }
      return 0;
    case win::WM_LBUTTONUP:
      if (selecting_) {
        selecting_ = false;
        win::ReleaseCapture();
      }
      return 0;
    case win::WM_CAPTURECHANGED:
      // lParam is the window that gains the capture; if it is another window, the drag ends.
      if (static_cast<WindowHandle>(lParam) != self) selecting_ = false;
      return 0;
    case win::WM_LBUTTONDBLCLK:
      SetSel(0, -1);
      return 0;
    case win::WM_SETFOCUS:
      Redraw();
      NotifyParent(EN_SETFOCUS);
      return 0;
    case win::WM_KILLFOCUS:
      selecting_ = false;
      Redraw();
      NotifyParent(EN_KILLFOCUS);
      return 0;
    case EM_GETSEL:
      // Start and end are packed into 16 bits each, so positions past 65535 do not survive.
      return static_cast<LResult>(win::MakeLong(static_cast<std::uint16_t>(SelStart()), static_cast<std::uint16_t>(SelEnd())));
    case EM_SETSEL:
      // wParam goes through a signed cast so that -1 stays negative and collapses the selection.
      SetSel(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
      return 0;
    case EM_REPLACESEL:
      ReplaceSel(lParam ? reinterpret_cast<const char*>(lParam) : "");
      return 0;
    case EM_LIMITTEXT:
      SetLimitText(static_cast<int>(wParam));
      return 0;
    case EM_GETLIMITTEXT:
      return limit_;
    case EM_SETREADONLY:
      win::SetWindowStyle(self, wParam ? Style() | ES_READONLY : Style() & ~ES_READONLY);
      Redraw();
      return 1;
    case WM_COPY:
      // A password field copies nothing.
      if (SelStart() != SelEnd() && !(Style() & ES_PASSWORD))
        SetClipboardText(EncodeUtf8(text_.substr(static_cast<std::size_t>(SelStart()),
                                                 static_cast<std::size_t>(SelEnd() - SelStart()))));
      return 0;
    case WM_CUT:
      if (IsReadOnly()) return 0;
      // The copy is made before the delete so that the clipboard receives the selected text.
      Send(WM_COPY, 0, 0);
      if (DeleteRange(SelStart(), SelEnd())) Changed();
      return 0;
    case WM_PASTE: {
      if (IsReadOnly()) return 0;
      std::u32string pasted = DecodeUtf8(GetClipboardText());
      // One line: the paste ends at its first line break.
      pasted = pasted.substr(0, pasted.find_first_of(U"\r\n"));
      if (Insert(pasted, true)) Changed();
      return 0;
    }
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void Edit::Paint(win::DeviceContext& dc) {
  const bool plain = IsReadOnly() || !IsEnabled();
  // A read-only or disabled field asks for the static colour and uses the face colour as its
  // default, instead of the window colour.
  PaintBackground(dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, plain ? colors::kFace : colors::kWindow);
  if (Style() & win::WS_BORDER) DrawEdge(dc, ClientRect(), colors::kShadow, colors::kLight);
  PaintText(dc);
}

void Edit::PaintText(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  if (!IsEnabled()) dc.SetTextColor(colors::kGrayText);
  const std::vector<int> xs = Boundaries();
  const int height = dc.GetTextMetrics().height;
  // The line of text is centred vertically. Clipping one pixel inside the client keeps the text
  // off the border.
  const int y = (client.Height() - height) / 2;
  const int x0 = TextLeft();
  auto saved = dc.Save();
  dc.IntersectClipRect(client.Inflate(-1, -1));
  const std::string shown = EncodeUtf8(Shown());
  dc.TextOut({x0, y}, shown);
  const bool focused = win::GetFocus() == Handle();
  // The caret in the text's own colour, so it shows on any background.
  const win::COLORREF caretColor = dc.TextColor();
  // The selection is shown only while focused: the highlight is filled, then the text is drawn
  // again, clipped to the highlight, in the highlight text colour.
  if (SelStart() != SelEnd() && focused) {
    const win::Rect sel{x0 + xs[static_cast<std::size_t>(SelStart())], y, x0 + xs[static_cast<std::size_t>(SelEnd())],
                        y + height};
    dc.FillRect(sel, colors::kHighlight);
    auto inner = dc.Save();
    dc.IntersectClipRect(sel);
    dc.SetTextColor(colors::kHighlightText);
    dc.TextOut({x0, y}, shown);
    dc.Restore(inner);
  }
  if (focused) dc.FillRect(win::Rect::FromSize(x0 + xs[static_cast<std::size_t>(caret_)], y, 1, height), caretColor);
  dc.Restore(saved);
}

}  // namespace app
