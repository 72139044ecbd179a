#pragma once

#include <string>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/windows/window.h"
#include "skin/control_window.h"

// Multi-line static text in the skin's fonts and colours, drawn over the
// dialog's own background.

namespace skin {

class SkStatic : public win::Window {
 public:
  static constexpr std::size_t kMaxText = 1023;

  SkStatic() = default;
  ~SkStatic() override;

  // Makes the control and takes it over (PreSubclassWindow).
  bool Create(const ControlSetup& setup);

  void SetTextColors(win::COLORREF normal, win::COLORREF boldSmall, win::COLORREF title);
  void SetSerifFont(bool on);
  void SetTitleStyle(bool on);
  void SetBoldStyle(bool on);
  // The dialog's font, used when neither the title nor the bold-small
  // style is on.
  void SetFont(const win::Font& font) { font_ = font; }

  // Line n (0-based, lines split at newlines); empty past the last line.
  std::string GetLine(int n) const;
  int LineCount() const { return line_count_; }
  const std::string& Text() const { return text_; }

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void PreSubclassWindow();
  win::LResult OnSetText(win::LParam lParam);
  void OnPaint();
  win::Font PaintFont() const;
  void Repaint();

  bool bold_small_ = true;
  bool title_ = false;
  bool serif_ = false;
  unsigned alignment_ = 0;
  std::string text_;
  int line_count_ = 1;
  win::COLORREF normal_color_ = 0x000000;
  win::COLORREF bold_small_color_ = 0x505050;
  win::COLORREF title_color_ = 0x3C3C3C;
  win::COLORREF shadow_color_ = 0x000000;
  win::Font font_;
};

}  // namespace skin
