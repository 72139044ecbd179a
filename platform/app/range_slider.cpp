/*
 * A two-handle range control that maps double values to client pixels over a track width W (the
 * client width less two handle widths), paints either from pictures or from its own drawn look,
 * and turns left-button presses into drags. HitTest picks the part under a press. BeginDrag
 * records the pointer x and both values, DragTo recomputes the values from the pointer's offset
 * since the press and sends an in-progress report, and EndDrag applies the last position, drops
 * the capture and sends the final report. Values that are not InOrder make HitTest return
 * kNothing, so no drag can start. The mark is painted after either look.
 */
#include "platform/app/range_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace app {

// The static is initialised on the first call only, so every later call returns the same number
// without registering again.
MessageId RangeSlider::ChangedMessage() {
  static const MessageId message = win::RegisterWindowMessage(kRangeChangedMessageName);
  return message;
}

void RangeSlider::SetPictures(win::Bitmap track, win::Bitmap leftHandle, win::Bitmap rightHandle, win::Bitmap span) {
  track_ = std::move(track);
  left_handle_ = std::move(leftHandle);
  right_handle_ = std::move(rightHandle);
  span_ = std::move(span);
  Redraw();
}

void RangeSlider::SetMinMax(double minimum, double maximum) {
  min_ = minimum;
  max_ = maximum;
  Redraw();
}

void RangeSlider::SetRange(double left, double right) {
  left_ = left;
  right_ = right;
  Redraw();
}

void RangeSlider::SetMark(std::optional<double> value) {
  // MarkX is -1 both with no mark and with an empty range, so setting a mark while min equals max
  // changes nothing on screen and causes no repaint.
  const int before = MarkX();
  mark_ = value;
  // Only a move to another pixel is worth a repaint: a play-head is set
  // many times a second.
  if (MarkX() != before) Redraw();
}

int RangeSlider::MarkX() const {
  // Example: min 0, max 100, client 232 wide gives W 200; mark 25 gives 16 + trunc(50 + 0.5) = 66.
  // A mark of 150 is held to 100, giving 216.
  if (!mark_ || !(max_ > min_)) return -1;
  return kHandleWidth + ToPixels(std::clamp(*mark_, min_, max_));
}

// Any comparison with a NaN is false, so a NaN in any of the four values makes this false.
bool RangeSlider::InOrder() const { return min_ < max_ && min_ <= left_ && left_ <= right_ && right_ <= max_; }

// A client narrower than 32 pixels gives W 0, and then every value maps to pixel 0.
int RangeSlider::TrackWidth() const { return std::max(0, ClientRect().Width() - 2 * kHandleWidth); }

int RangeSlider::ToPixels(double value) const {
  if (!(max_ > min_)) return 0;
  // Adding 0.5 before truncating rounds to the nearest pixel for values at or above min. Example:
  // W 200, range 0..3, value 1 gives 66.67 + 0.5, so 67.
  return static_cast<int>(TrackWidth() * (value - min_) / (max_ - min_) + 0.5);
}

double RangeSlider::ToValue(int pixels) const {
  const int w = TrackWidth();
  if (w <= 0) return min_;
  return min_ + (max_ - min_) * pixels / w;
}

int RangeSlider::LeftHandleX() const { return ToPixels(left_); }
int RangeSlider::RightHandleX() const { return ToPixels(right_); }

win::Rect RangeSlider::LeftHandleRect() const {
  const int x = LeftHandleX();
  return win::Rect{x, 0, x + kHandleWidth, ClientRect().Height()};
}

win::Rect RangeSlider::RightHandleRect() const {
  const int g = RightHandleX();
  // The right handle starts one handle width past g, so with left equal to right the two
  // rectangles sit side by side: x..x+16 and x+16..x+32.
  return win::Rect{g + kHandleWidth, 0, g + 2 * kHandleWidth, ClientRect().Height()};
}

RangeSlider::Part RangeSlider::HitTest(win::Point p) const {
  if (!InOrder()) return kNothing;
  if (LeftHandleRect().Contains(p)) return kLeftHandle;
  if (RightHandleRect().Contains(p)) return kRightHandle;
  // Handles are tested first, so a point on a handle never counts as the span.
  const win::Rect span{LeftHandleRect().right, 0, RightHandleRect().left, ClientRect().Height()};
  if (span.Contains(p)) return kSpan;
  return kNothing;
}

void RangeSlider::PreSubclassWindow() {
  // Painted over the parent's picture.
  win::SetWindowExStyle(Handle(), win::GetWindowExStyle(Handle()) | win::WS_EX_TRANSPARENT);
}

bool RangeSlider::HasPictures() const {
  // One non-empty picture is enough to choose the picture look; pictures left empty are then
  // simply not drawn.
  return !track_.IsEmpty() || !left_handle_.IsEmpty() || !right_handle_.IsEmpty() || !span_.IsEmpty();
}

void RangeSlider::Paint(win::DeviceContext& dc) {
  if (HasPictures()) PaintPictures(dc);
  else PaintOwnLook(dc);
  PaintMark(dc);
}

namespace {

// A raised face: light top and left, dark bottom and right, two pixels deep.
void DrawRaisedFace(win::DeviceContext& dc, const win::Rect& r, win::COLORREF face) {
  dc.FillRect(r, face);
  DrawEdge(dc, r, colors::kLight, colors::kDarkShadow);
  DrawEdge(dc, r.Inflate(-1, -1), face, colors::kShadow);
}

// A small solid arrow of `size` columns whose tip points right (or left)
// at `tipX`, centred on `midY`.
void DrawArrow(win::DeviceContext& dc, int tipX, int midY, int size, bool pointsRight, win::COLORREF color) {
  // Column i, counted from the tip, is 2i + 1 pixels tall; size 4 gives columns 1, 3, 5 and 7
  // pixels tall.
  for (int i = 0; i < size; ++i) {
    const int x = pointsRight ? tipX - i : tipX + i;
    dc.FillRect(win::Rect{x, midY - i, x + 1, midY + i + 1}, color);
  }
}

}  // namespace

void RangeSlider::PaintOwnLook(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  const int h = client.Height();
  // Example: height 20 gives a groove from y 6 to 14, starting and ending half a handle in from
  // the client's sides.
  const int top = std::max(0, (h - kGrooveHeight) / 2);
  const win::Rect groove{kHandleWidth / 2, top, std::max(kHandleWidth / 2, client.Width() - kHandleWidth / 2),
                         std::min(h, top + kGrooveHeight)};
  DrawSunkenBox(dc, groove, colors::kFace);
  if (!InOrder()) return;
  const win::Rect left = LeftHandleRect();
  const win::Rect right = RightHandleRect();
  // The span fills the groove's inside between the handles.
  const win::Rect span{left.right, groove.top + 2, right.left, groove.bottom - 2};
  if (span.Width() > 0 && span.Height() > 0) dc.FillRect(span, kSpanColor);
  DrawRaisedFace(dc, left, kHandleFace);
  DrawRaisedFace(dc, right, kHandleFace);
  const int mid = h / 2;
  // Example: height 20 gives min(4, 8) = 4; a height of 6 or less gives 1.
  const int arrow = std::max(1, std::min(4, (h - 4) / 2));
  DrawArrow(dc, left.right - 6, mid, arrow, true, kArrowColor);
  DrawArrow(dc, right.left + 5, mid, arrow, false, kArrowColor);
}

void RangeSlider::PaintPictures(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  if (!track_.IsEmpty())
    dc.StretchBlt(win::Rect{0, 0, client.Width(), kTrackHeight}, track_, win::Rect{0, 0, track_.Width(), track_.Height()});
  if (InOrder()) {
    const int x = LeftHandleX();
    const int g = RightHandleX();
    if (!span_.IsEmpty()) {
      const int h = std::min(kTrackHeight, span_.Height());
      // Example: x 50 and g 100 stretch the span's left 11 pixels to 52 wide, starting at x 65.
      dc.StretchBlt(win::Rect::FromSize(x + 15, 0, g - x + 2, kTrackHeight), span_,
                    win::Rect{0, 0, std::min(11, span_.Width()), h});
    }
    if (!left_handle_.IsEmpty()) dc.DrawBitmap(left_handle_, {x, 0});
    if (!right_handle_.IsEmpty()) dc.DrawBitmap(right_handle_, {g + 17, 0});
  }
}

void RangeSlider::PaintMark(win::DeviceContext& dc) {
  const int mark = MarkX();
  if (mark < 0) return;
  // White with dark edges: it shows over the track and the handles alike.
  const int height = ClientRect().Height();
  // A dark band 3 pixels wide, then a 1-pixel white line at its centre column.
  dc.FillRect(win::Rect{mark - 1, 0, mark + 2, height}, win::RGB(32, 32, 32));
  dc.FillRect(win::Rect{mark, 0, mark + 1, height}, win::RGB(255, 255, 255));
}

void RangeSlider::Report(int part, bool final) {
  const WindowHandle parent = ParentHandle();
  // SendMessage runs the parent's handler before returning. Without a parent the report is
  // dropped.
  if (parent) win::SendMessage(parent, ChangedMessage(), static_cast<WParam>(part), final ? 1 : 0);
}

void RangeSlider::BeginDrag(win::Point p) {
  drag_ = HitTest(p);
  if (drag_ == kNothing) return;
  // Recording the values at the press lets DragTo measure from the press rather than add up steps,
  // so rounding does not build up over many moves.
  grab_x_ = p.x;
  grab_left_ = left_;
  grab_right_ = right_;
  win::SetCapture(Handle());
}

void RangeSlider::DragTo(win::Point p) {
  if (drag_ == kNothing) return;
  const int w = TrackWidth();
  if (w <= 0) return;
  // Example: range 0..100, W 200, pointer 30 pixels right of the press gives a delta of 15.
  const double delta = (max_ - min_) * (p.x - grab_x_) / w;
  switch (drag_) {
    case kLeftHandle:
      // Each handle is clamped against the other's current value, so the handles may meet but
      // never cross.
      left_ = std::clamp(grab_left_ + delta, min_, right_);
      break;
    case kRightHandle:
      right_ = std::clamp(grab_right_ + delta, left_, max_);
      break;
    case kSpan: {
      // The shift is clamped so that both ends stay inside min..max. Example: 20..60 in 0..100
      // with delta +50 moves by 40, to 60..100.
      const double moved = std::clamp(delta, min_ - grab_left_, max_ - grab_right_);
      left_ = grab_left_ + moved;
      right_ = grab_right_ + moved;
      break;
    }
    case kNothing:
      return;
  }
  Redraw();
  Report(drag_, false);
}

void RangeSlider::EndDrag(win::Point p) {
  if (drag_ == kNothing) return;
  // Applying the release point here also sends one in-progress report just before the final one.
  DragTo(p);
  const Part part = drag_;
  drag_ = kNothing;
  const WindowHandle self = Handle();
  // drag_ is already kNothing, so the WM_CAPTURECHANGED this release causes sends no second final
  // report.
  if (win::GetCapture() == self) win::ReleaseCapture();
  Report(part, true);
}

LResult RangeSlider::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_LBUTTONDOWN:
      BeginDrag(win::PointFromParam(lParam));
      return 0;
    case win::WM_MOUSEMOVE:
      // Moves without the left button held are ignored.
      if (wParam & win::MK_LBUTTON) DragTo(win::PointFromParam(lParam));
      return 0;
    case win::WM_LBUTTONUP:
      EndDrag(win::PointFromParam(lParam));
      return 0;
    case win::WM_CAPTURECHANGED:
      // lParam names the window taking the capture; if another window takes it mid-drag, the
      // values stay where they are and the drag is reported as ended.
      if (drag_ != kNothing && static_cast<WindowHandle>(lParam) != Handle()) {
        const Part part = drag_;
        drag_ = kNothing;
        Report(part, true);
      }
      return 0;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

}  // namespace app
