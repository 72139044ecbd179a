#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/app/button.h"
#include "platform/app/tooltip.h"
#include "platform/win/drawing/bitmap.h"

// The image and colour button kit: a push button (or a check box in
// check-box mode) drawn from a picture per state with a key colour left
// out, colours per state for its caption and face, a tool tip, flat or
// bordered, and optionally transparent over the parent's picture (nothing
// of the face is filled; WS_EX_TRANSPARENT makes repaints show the parent
// beneath). The "in" picture shows while the mouse is over the button,
// while it is pressed, and in check-box mode while checked; the "out"
// picture otherwise. Hover is tracked with the mouse capture.
// Stable API.

namespace app {

class ImageButton : public Button {
 public:
  enum ColorSlot { kBackIn = 0, kForeIn, kBackOut, kForeOut, kBackFocus, kForeFocus, kColorSlots };

  // Either may be empty (then the other serves).
  void SetBitmaps(win::Bitmap in, std::optional<win::COLORREF> keyIn, win::Bitmap out,
                  std::optional<win::COLORREF> keyOut);
  void SetColor(ColorSlot slot, win::COLORREF color, bool repaint = true);
  win::COLORREF GetColor(ColorSlot slot) const { return colors_[slot]; }
  void SetTooltipText(const std::string& text);
  std::string TooltipText() const;
  void DrawTransparent(bool transparent);
  void SetFlat(bool flat) { flat_ = flat; }
  void DrawBorder(bool border) { border_ = border; }
  // Makes it an automatic check box (the state flips before BN_CLICKED).
  void SetCheckBoxMode(bool on);
  bool IsHover() const { return hover_; }
  // Which picture shows now: true for "in".
  bool ShowsIn() const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
  // The caption over the picture; subclasses draw their own.
  virtual void DrawCaption(win::DeviceContext& dc, const win::Rect& rect);

 private:
  void SetHover(bool hover);

  win::Bitmap in_;
  win::Bitmap out_;
  std::optional<win::COLORREF> key_in_;
  std::optional<win::COLORREF> key_out_;
  win::COLORREF colors_[kColorSlots] = {win::RGB(240, 240, 240), win::RGB(0, 0, 0), win::RGB(240, 240, 240),
                                        win::RGB(0, 0, 0),       win::RGB(240, 240, 240), win::RGB(0, 0, 0)};
  std::unique_ptr<ToolTip> tooltip_;
  std::string tip_;
  bool transparent_face_ = false;
  bool flat_ = true;
  bool border_ = false;
  bool check_mode_ = false;
  bool hover_ = false;
};

}  // namespace app
