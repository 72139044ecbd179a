/*
 * A trackbar-like control with an integer range, a position and a page, with a thumb of fixed size
 * that answers mouse, keys and TBM_* messages. Unlike ScrollBar it moves itself: UserMove sets the
 * position and then sends WM_HSCROLL / WM_VSCROLL to the parent with a TB_* code and the new
 * position. Any move other than a thumb-track step is followed by TB_ENDTRACK.
 */
#include "platform/app/slider.h"

#include <algorithm>

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"

namespace app {
namespace {
constexpr int kThumb = 10;
}

void Slider::SetRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = std::max(minimum, maximum);
  pos_ = std::clamp(pos_, min_, max_);
  // The page is reset to a fifth of the range, at least 1 (0..100 gives 20), replacing any page
  // size set before.
  page_ = std::max(1, (max_ - min_) / 5);
  Redraw();
}

void Slider::SetPos(int pos) {
  pos_ = std::clamp(pos, min_, max_);
  Redraw();
}

int Slider::Length() const { return Vertical() ? ClientRect().Height() : ClientRect().Width(); }

win::Rect Slider::ThumbRect() const {
  const int room = std::max(0, Length() - kThumb);
  // Example: width 110 leaves 100 pixels of travel; range 0..50 at position 25 puts the thumb at
  // 50.
  const int start = max_ > min_ ? room * (pos_ - min_) / (max_ - min_) : 0;
  const win::Rect client = ClientRect();
  return Vertical() ? win::Rect{0, start, client.right, start + kThumb} : win::Rect{start, 0, start + kThumb, client.bottom};
}

int Slider::PosAt(win::Point p) const {
  // Half a thumb is taken off so that the pointer aims at the thumb's centre.
  const int along = (Vertical() ? p.y : p.x) - kThumb / 2;
  const int room = std::max(1, Length() - kThumb);
  // Adding room / 2 rounds to the nearest value, and the long long product keeps a wide range from
  // overflowing int. Example: travel 100, range 0..50, x 55 gives along 50 and (2500 + 50) / 100 =
  // 25.
  return std::clamp(min_ + static_cast<int>((static_cast<long long>(along) * (max_ - min_) + room / 2) / room), min_, max_);
}

void Slider::UserMove(int pos, int code) {
  // The position is set before notifying, so the parent reads the new value, and the message
  // carries the clamped pos_ rather than the requested pos.
  SetPos(pos);
  const WindowHandle parent = ParentHandle();
  if (!parent) return;
  const MessageId message = Vertical() ? WM_VSCROLL : WM_HSCROLL;
  const auto param = [&](int c) {
    return static_cast<WParam>(win::MakeLong(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(pos_)));
  };
  win::SendMessage(parent, message, param(code), static_cast<LParam>(Handle()));
  // The parent's handler may destroy the control, so the second message is sent only while the
  // window still exists.
  if (code != TB_THUMBTRACK && win::IsWindow(Handle()))
    win::SendMessage(parent, message, param(TB_ENDTRACK), static_cast<LParam>(Handle()));
}

LResult Slider::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case WM_GETDLGCODE:
      // Asks the dialog manager to pass arrow keys to the control rather than use them for
      // navigation.
      return DLGC_WANTARROWS;
    case win::WM_LBUTTONDOWN: {
      if (win::GetFocus() != self) win::SetFocus(self);
      // Moving the focus runs other windows' handlers; if those destroyed the control, the press
      // is dropped.
      if (!win::IsWindow(self)) return 0;
      const win::Point p = win::PointFromParam(lParam);
      // The thumb's hit area is 2 pixels larger on each side than the drawn thumb.
      if (ThumbRect().Inflate(2, 2).Contains(p)) {
        dragging_ = true;
        win::SetCapture(self);
        return 0;
      }
      const bool before = (Vertical() ? p.y : p.x) < (Vertical() ? ThumbRect().top : ThumbRect().left);
      // A press off the thumb moves one page toward the press; SetPos clamps the result to the
      // range.
      UserMove(before ? pos_ - page_ : pos_ + page_, before ? TB_PAGEUP : TB_PAGEDOWN);
      return 0;
    }
    case win::WM_MOUSEMOVE:
      if (dragging_) {
        const int pos = PosAt(win::PointFromParam(lParam));
        if (pos != pos_) UserMove(pos, TB_THUMBTRACK);
      }
      return 0;
    case win::WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        win::ReleaseCapture();
        // The release reports the position the drag reached, and UserMove follows TB_THUMBPOSITION
        // with TB_ENDTRACK.
        UserMove(pos_, TB_THUMBPOSITION);
      }
      return 0;
    case win::WM_KEYDOWN:
      switch (wParam) {
        case win::VK_LEFT:
        case win::VK_UP: UserMove(pos_ - 1, TB_LINEUP); break;
        case win::VK_RIGHT:
        case win::VK_DOWN: UserMove(pos_ + 1, TB_LINEDOWN); break;
        case win::VK_PRIOR: UserMove(pos_ - page_, TB_PAGEUP); break;
        case win::VK_NEXT: UserMove(pos_ + page_, TB_PAGEDOWN); break;
        case win::VK_HOME: UserMove(min_, TB_TOP); break;
        case win::VK_END: UserMove(max_, TB_BOTTOM); break;
        default: break;
      }
      return 0;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      Redraw();
      return 0;
    case TBM_GETPOS:
      return pos_;
    case TBM_GETRANGEMIN:
      return min_;
    case TBM_GETRANGEMAX:
      return max_;
    case TBM_SETPOS:
      SetPos(static_cast<int>(lParam));
      return 0;
    case TBM_SETRANGE:
      // The new range comes in lParam as two signed 16-bit words, low for the minimum and high for
      // the maximum.
      SetRange(static_cast<std::int16_t>(win::LowWord(static_cast<WParam>(lParam))),
               static_cast<std::int16_t>(win::HighWord(static_cast<WParam>(lParam))));
      return 0;
    case TBM_SETPAGESIZE: {
      const int previous = page_;
      SetPageSize(static_cast<int>(lParam));
      return previous;
    }
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void Slider::Paint(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLORSTATIC, colors::kFace);
  const win::Rect client = ClientRect();
  const win::Rect channel = Vertical()
                                ? win::Rect{client.Width() / 2 - 2, kThumb / 2, client.Width() / 2 + 2, client.bottom - kThumb / 2}
                                : win::Rect{kThumb / 2, client.Height() / 2 - 2, client.right - kThumb / 2, client.Height() / 2 + 2};
  DrawSunkenBox(dc, channel, colors::kWindow);
  const win::Rect thumb = ThumbRect();
  // The thumb is drawn darker while it is being dragged.
  dc.FillRect(thumb, dragging_ ? colors::kShadow : colors::kFace);
  DrawEdge(dc, thumb, colors::kLight, colors::kDarkShadow);
  if (win::GetFocus() == Handle()) DrawFocusFrame(dc, client);
}

}  // namespace app
