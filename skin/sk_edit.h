#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/windows/window.h"
#include "skin/control_window.h"
#include "skin/skin_table.h"

// A single-line numeric edit field with its own caret, selection and
// clipboard handling, drawn from skin bitmaps. It takes digits, "." and
// "-" only, typed or pasted; it tells its parent about every change
// (EN_UPDATE) and every key it handled (WM_SKEDITKEY).

namespace skin {

class SkEdit : public win::Window {
 public:
  static constexpr std::size_t kMaxText = 511;

  SkEdit();
  ~SkEdit() override;

  // Makes the control; it starts empty whatever the setup's text.
  bool Create(const ControlSetup& setup);

  void SetText(const std::string& text);
  const std::string& GetText() const { return text_; }
  // Copies the text when it fits with its terminating NUL; true always.
  bool GetText(char* buffer, std::size_t size) const;
  void EnableAndRedraw(bool enable);
  void SetFont(const win::Font& font);

  int Caret() const { return caret_; }
  int SelectionAnchor() const { return anchor_; }
  int SelectionEnd() const { return moving_end_; }
  bool CaretVisible() const { return caret_visible_; }
  // x of the boundary before character i (i up to the length).
  int Boundary(int i) const { return boundaries_.at(static_cast<std::size_t>(i)); }

  // The key handling of the dialog's pre-translation: true when the key
  // was the edit's.
  bool PreTranslateMessage(win::MessageId message, win::WParam wParam, win::LParam lParam);

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void MeasureText();
  int HitIndex(int x) const;  // -1: no boundary matches
  bool HasSelection() const { return anchor_ != moving_end_; }
  void CollapseOnto(int index);
  void Insert(const std::string& text);
  void DeleteSelection();
  void DeleteRange(int from, int to);
  void PostUpdate();
  void Repaint();
  void RepaintCaretStrip();
  void CopySelection() const;
  void OnPaint();
  void OnLButtonDown(int x);
  void OnMouseMove(int x);

  std::string text_;
  int caret_ = 0;
  int anchor_ = 0;
  int moving_end_ = 0;
  std::vector<std::int16_t> boundaries_{3};
  bool caret_visible_ = false;
  bool mouse_selecting_ = false;
  int last_hit_ = 0;
  bool numeric_only_ = true;
  win::COLORREF text_color_;
  win::COLORREF disabled_text_color_;
  win::COLORREF caret_color_;
  SharedBitmap face_;
  SharedBitmap selection_;
  win::Font font_;
};

}  // namespace skin
