#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/app/button.h"
#include "platform/app/tooltip.h"
#include "platform/win/drawing/bitmap.h"

// The skin button kit: a push button (or, with the check-box style, a
// button that stays down while checked) drawn from a picture per state:
// normal, pressed (also while checked), mouse over, disabled; a mask
// picture, when given, cuts the button's shape (magenta outside, as the
// window shapes). Its caption is written over the picture; a tool tip
// names what it does. Hover is tracked with the mouse capture.
//
// UI thread. Stable API.

namespace app {

class SkinButton : public Button {
 public:
  // Any but normal may be empty (normal then serves).
  void SetSkin(win::Bitmap normal, win::Bitmap pressed, win::Bitmap over, win::Bitmap disabled = {},
               win::Bitmap mask = {});
  // Makes it an automatic check box: a click flips the check before
  // BN_CLICKED, and a checked button shows its pressed picture.
  void SetCheckBoxStyle(bool on);
  void SetTextColor(win::COLORREF color);
  // DT_* alignment of the caption and the room kept free at its sides.
  void SetCaptionLayout(unsigned format, int leftMargin, int rightMargin);
  void SetTooltipText(const std::string& text);
  std::string TooltipText() const { return tip_; }
  bool IsHover() const { return hover_; }
  // The picture drawn now: 0 normal, 1 pressed, 2 over, 3 disabled.
  int ShownState() const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
  void PreSubclassWindow() override;

 private:
  void SetHover(bool hover);
  void ApplyShape();

  win::Bitmap normal_;
  win::Bitmap pressed_;
  win::Bitmap over_;
  win::Bitmap disabled_;
  win::Bitmap mask_;
  bool check_style_ = false;
  bool hover_ = false;
  win::COLORREF text_color_ = win::RGB(0, 0, 0);
  unsigned caption_format_ = win::DT_CENTER;
  int left_margin_ = 0;
  int right_margin_ = 0;
  std::unique_ptr<ToolTip> tooltip_;
  std::string tip_;
};

}  // namespace app
