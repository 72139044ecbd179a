#pragma once

#include <optional>
#include <string>

#include "platform/app/control.h"

// Class "Edit", single line: caret, selection (anchor and caret), keys
// (Left/Right/Home/End with Shift to select, Backspace, Delete, Ctrl+A,
// Ctrl+C/X/V through the clipboard), mouse (click places the caret, drag
// selects, double click selects all), EM_LIMITTEXT (typing and pasting stop
// at the limit and send EN_MAXTEXT), ES_NUMBER (typed characters other than
// digits are refused; pasting is not filtered, as with the system's
// control), ES_READONLY, ES_PASSWORD, ES_CENTER and ES_RIGHT (a text that
// fits the control stands centred or at the right; a longer one scrolls as
// a left-aligned one does). Changes by the user and WM_SETTEXT send
// EN_UPDATE and EN_CHANGE; focus sends EN_SETFOCUS / EN_KILLFOCUS. An edit
// told to select all on a click (SetSelectAllOnClick) selects its whole
// text when a click gives it the focus, so that typing replaces a short
// field at once; once it has the focus, clicks place the caret as usual.
// Background from WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or
// disabled). Positions are in characters (code points).
//
// A subclass with editing rules of its own works on the same text and
// selection through the protected calls, which neither notify nor repaint,
// and may paint its own background under PaintText. Stable API.

namespace app {

inline constexpr const char* kEditClass = "Edit";

class Edit : public Control {
 public:
  std::string GetText() const;
  void SetSel(int start, int end);  // -1 end: to the end
  int SelStart() const { return std::min(anchor_, caret_); }
  int SelEnd() const { return std::max(anchor_, caret_); }
  // The fixed end of the selection; the caret is its moving end.
  int Anchor() const { return anchor_; }
  int Caret() const { return caret_; }
  void ReplaceSel(const std::string& text);
  void SetLimitText(int limit);
  int LimitText() const { return limit_; }
  bool IsReadOnly() const { return (Style() & ES_READONLY) != 0; }
  void SetSelectAllOnClick(bool on) { select_all_on_click_ = on; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
  // The text, the selection and the caret, over a background painted
  // already; the dc's text colour is the text's.
  void PaintText(win::DeviceContext& dc);
  // Where the text's first character starts, client x: the margin less
  // what is scrolled out, or the place the alignment gives a text that fits.
  int TextLeft();

  const std::u32string& Chars() const { return text_; }
  // Replaces the characters [from, to) (clamped) by `piece`; the caret and
  // the anchor go to the end of the new piece.
  void ReplaceChars(int from, int to, const std::u32string& piece);
  // Anchor and caret, each clamped to the text.
  void PlaceSelection(int anchor, int caret);

 private:
  void KeyDown(unsigned key);
  void Char(char32_t c);
  // Inserts in place of the selection; cut at the limit. True when the text changed.
  bool Insert(const std::u32string& text, bool userEdit);
  bool DeleteRange(int from, int to);
  void MoveCaret(int to, bool extend);
  void Changed();
  int HitTest(int x);
  std::vector<int> Boundaries();  // x of each caret position, text coordinates
  // The left of a text of `width` pixels that fits and is centred or
  // right-aligned; none for a left-aligned or a scrolled text.
  std::optional<int> AlignedLeft(int width);
  void ScrollToCaret();
  std::u32string Shown() const;

  std::u32string text_;
  int caret_ = 0;
  int anchor_ = 0;
  int limit_ = 30000;
  int scroll_ = 0;  // pixels of text scrolled out at the left
  bool selecting_ = false;
  bool select_all_on_click_ = false;
};

}  // namespace app
