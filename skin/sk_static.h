#pragma once

#include <string>

#include "platform/app/static_control.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/drawing_tools.h"
#include "skin/control_window.h"

// Multi-line static text in the skin's fonts and colours, drawn over the
// dialog's own background. The text is the window's text (cut to 255
// characters when the control takes the window over, to 1023 or the limit
// given when set);
// it is split into lines at newlines. UI thread.

namespace skin {

class SkStatic : public app::StaticControl {
 public:
  static constexpr std::size_t kMaxText = 1023;
  static constexpr std::size_t kMaxTakenText = 255;

  SkStatic() = default;

  bool Create(const ControlSetup& setup);

  // Take effect at the next paint.
  void SetTextColors(win::COLORREF normal, win::COLORREF boldSmall, win::COLORREF title);
  void SetSerifFont(bool on);
  void SetTitleStyle(bool on);
  void SetBoldStyle(bool on);

  // The longest text kept when set, in bytes; kMaxText unless changed. The
  // message box shows its message's first kMaxText characters, each of up
  // to four bytes in UTF-8, with the breaks it wraps them at.
  void SetTextLimit(std::size_t bytes) { text_limit_ = bytes; }

  // Line n (0-based); empty past the last line.
  std::string GetLine(int n) const;
  int LineCount() const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void PreSubclassWindow() override;
  void Paint(win::DeviceContext& dc) override;

 private:
  LResult OnSetText(LParam lParam);
  win::Font PaintFont() const;

  std::size_t text_limit_ = kMaxText;
  bool bold_small_ = true;
  bool title_ = false;
  bool serif_ = false;
  win::COLORREF normal_color_ = 0x000000;
  win::COLORREF bold_small_color_ = 0x505050;
  win::COLORREF title_color_ = 0x3C3C3C;
  win::COLORREF shadow_color_ = 0x000000;
};

}  // namespace skin
