#pragma once

#include <optional>
#include <string>

#include "platform/app/control.h"
#include "platform/win/drawing/bitmap.h"

// The range slider kit: a minimum and a maximum, and a left and a right
// value between them (doubles), set with two handles and the span between
// them. Drawn from four pictures over whatever lies beneath it (the control
// is see-through):
// - the track stretched to the control's width, 11 pixels high, at the top;
// - with W = width - 32, x = trunc(W (left - min) / (max - min) + 0.5) and
//   g = trunc(W (right - min) / (max - min) + 0.5): the left handle (16 x 11)
//   at x, the right handle at g + 17, and the span's left 11 x 11 pixels
//   stretched to g - x + 2 wide from x + 15;
// - the handles' hit rectangles are (x, 0)-(x + 16, height) and
//   (g + 16, 0)-(g + 32, height).
// Values out of order (or an empty range) draw the track alone and cannot be
// dragged.
// Without pictures the kit draws its own look in the same places: a sunken
// groove across the middle of the control between the handles' outer
// halves, the span between the handles filled in the selection colour
// (kSpanColor), and each handle a raised face the control's height, with a
// small arrow pointing into the span.
//
// A mark (a play-head) may stand over the track at one value, at the pixel
// where a handle edge for that value would meet the span: x = 16 +
// trunc(W (mark - min) / (max - min) + 0.5), the value held within min..max.
// It is drawn over everything else, in either look, 3 pixels wide, and is never dragged
// or reported.
//
// A drag reports to the parent with the registered message
// kRangeChangedMessageName: wParam says what moved (kLeftHandle,
// kRightHandle, kSpan), lParam is 0 for reports during the drag and 1 for
// the one at its end. Setting values from code reports nothing.
//
// UI thread. Stable API.

namespace app {

inline constexpr const char* kRangeSliderClass = "AppRangeSlider";
inline constexpr const char* kRangeChangedMessageName =
    "RANGE_CHANGED{2E7439A4-12DB-42a2-BB95-3462B3EC39CE}CRangeSlider";

class RangeSlider : public Control {
 public:
  enum Part : int { kLeftHandle = 0, kRightHandle = 1, kSpan = 2, kNothing = -1 };
  static constexpr int kTrackHeight = 11;
  static constexpr int kHandleWidth = 16;
  // The kit's own look.
  static constexpr int kGrooveHeight = 8;
  static constexpr win::COLORREF kSpanColor = win::RGB(0, 120, 215);
  static constexpr win::COLORREF kHandleFace = win::RGB(240, 240, 240);
  static constexpr win::COLORREF kArrowColor = win::RGB(0, 0, 0);

  // The registered message's number.
  static MessageId ChangedMessage();

  void SetPictures(win::Bitmap track, win::Bitmap leftHandle, win::Bitmap rightHandle, win::Bitmap span);
  void SetMinMax(double minimum, double maximum);
  void SetRange(double left, double right);
  double Min() const { return min_; }
  double Max() const { return max_; }
  double Left() const { return left_; }
  double Right() const { return right_; }
  // The mark: none removes it.
  void SetMark(std::optional<double> value);
  std::optional<double> Mark() const { return mark_; }
  // Its centre in client pixels; -1 while none is drawn (no mark, or an
  // empty range).
  int MarkX() const;

  // Whether the values are drawable and draggable: min <= left <= right
  // <= max and min < max.
  bool InOrder() const;
  // Handle places in client pixels (x and g above); meaningful while
  // InOrder().
  int LeftHandleX() const;
  int RightHandleX() const;
  win::Rect LeftHandleRect() const;
  win::Rect RightHandleRect() const;
  Part HitTest(win::Point client) const;
  bool IsDragging() const { return drag_ != kNothing; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
  void PreSubclassWindow() override;

 private:
  int TrackWidth() const;  // W
  int ToPixels(double value) const;
  double ToValue(int pixels) const;
  void BeginDrag(win::Point p);
  void DragTo(win::Point p);
  void EndDrag(win::Point p);
  void Report(int part, bool final);
  bool HasPictures() const;
  void PaintPictures(win::DeviceContext& dc);
  void PaintOwnLook(win::DeviceContext& dc);
  void PaintMark(win::DeviceContext& dc);

  win::Bitmap track_;
  win::Bitmap left_handle_;
  win::Bitmap right_handle_;
  win::Bitmap span_;
  double min_ = 0;
  double max_ = 0;
  double left_ = 0;
  double right_ = 0;
  Part drag_ = kNothing;
  int grab_x_ = 0;       // pointer x at the press
  double grab_left_ = 0;  // values at the press
  double grab_right_ = 0;
  std::optional<double> mark_;
};

}  // namespace app
