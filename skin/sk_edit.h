#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/edit.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/drawing_tools.h"
#include "skin/control_window.h"
#include "skin/skin_table.h"

// A single-line numeric edit field drawn from skin bitmaps, on the edit
// control's text and selection (the caret is the selection's moving end).
// Its own rules: it takes digits, "." and "-" only, typed or pasted, up to
// 511 characters, refusing an insertion that does not fit whole; its keys
// are handled in PreTranslateMessage before the dialog's (all but Tab);
// setting the text (SetText / WM_SETTEXT) keeps the caret and tells nobody;
// each insertion or deletion is posted to the parent as EN_UPDATE, each key
// handled is sent as WM_SKEDITKEY. The caret blinks while it has the focus.
// UI thread.

namespace skin {

class SkEdit : public app::Edit {
 public:
  static constexpr int kMaxText = 511;

  SkEdit();

  // Makes the control; it starts empty whatever the setup's text.
  bool Create(const ControlSetup& setup);

  using app::Edit::GetText;
  // Copies the text when it fits with its terminating NUL; true always.
  bool GetText(char* buffer, std::size_t size) const;
  void EnableAndRedraw(bool enable);

  bool CaretVisible() const { return caret_visible_; }
  // x of the boundary before character i (i up to the length).
  int Boundary(int i) const { return Boundaries().at(static_cast<std::size_t>(i)); }

  bool PreTranslateMessage(const win::PostedMessage& message) override;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void PreSubclassWindow() override;
  void Paint(win::DeviceContext& dc) override;

 private:
  // Key-down handling; false for the keys left to the dialog.
  bool HandleKey(unsigned key);
  // x[0] = 3, x[i + 1] = x[i] + width of character i; measured again when
  // the text or the font changed.
  const std::vector<std::int16_t>& Boundaries() const;
  int HitIndex(int x) const;  // -1: no boundary matches
  bool HasSelection() const { return Anchor() != Caret(); }
  void CollapseOnto(int index) { PlaceSelection(index, index); }
  void Insert(const std::u32string& text);
  void DeleteSelection();
  void DeleteRange(int from, int to);
  void PostUpdate();
  void RepaintCaretStrip();
  void CopySelection() const;
  LResult OnSetText(LParam lParam);
  void OnLButtonDown(int x);
  void OnMouseMove(int x);

  bool caret_visible_ = false;
  bool mouse_selecting_ = false;
  int last_hit_ = 0;
  bool numeric_only_ = true;
  win::COLORREF text_color_;
  win::COLORREF disabled_text_color_;
  win::COLORREF caret_color_;
  SharedBitmap face_;
  SharedBitmap selection_;

  mutable std::vector<std::int16_t> boundaries_;
  mutable std::u32string measured_text_;
  mutable win::Font measured_font_;
};

}  // namespace skin
