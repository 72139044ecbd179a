/*
 * A scroll bar that keeps a minimum, a maximum, a page and a position, lays out square arrows
 * (sides equal to the bar's thickness) at both ends with a thumb between them, and turns clicks
 * into WM_HSCROLL / WM_VSCROLL to the parent. While the thumb is dragged, track_pos_ holds the
 * dragged position for drawing and notifications, and pos_ changes only through SetPos or
 * SBM_SETPOS. SBM_* messages read and set the same state.
 */
#include "platform/app/scroll_bar.h"

#include <algorithm>

#include "platform/win/windows/input_routing.h"

namespace app {

void ScrollBar::SetRange(int minimum, int maximum) {
  min_ = minimum;
  // A maximum below the minimum collapses to the minimum. The position is clamped again, since the
  // highest allowed position moves with the range.
  max_ = std::max(minimum, maximum);
  SetPos(pos_);
  Redraw();
}

void ScrollBar::SetPage(int page) {
  page_ = std::max(0, page);
  SetPos(pos_);
  Redraw();
}

int ScrollBar::SetPos(int pos) {
  const int previous = pos_;
  // The highest position is max − (page − 1). Example: 0..100 with page 10 allows 0..91; page 0
  // allows up to 100.
  pos_ = std::clamp(pos, min_, std::max(min_, max_ - std::max(page_ - 1, 0)));
  if (pos_ != previous) Redraw();
  return previous;
}

int ScrollBar::Thickness() const { return Vertical() ? ClientRect().Width() : ClientRect().Height(); }
int ScrollBar::Length() const { return Vertical() ? ClientRect().Height() : ClientRect().Width(); }

win::Rect ScrollBar::ThumbRect() const {
  const int arrow = Thickness();
  const int track = std::max(0, Length() - 2 * arrow);
  const int span = max_ - min_ + 1;
  // Example: length 200 and thickness 20 give a track of 160; range 0..100 (span 101) with page 10
  // gives 160 × 10 / 101 = 15, then raised to 8 if smaller. With no page the thumb is square,
  // unless the track is shorter.
  const int size = page_ > 0 ? std::max(8, track * page_ / span) : std::min(track, arrow);
  // Held at 1 or more so the division below cannot be by zero when the page covers the whole
  // range.
  const int room = std::max(1, max_ - min_ - std::max(page_ - 1, 0));
  const int pos = dragging_ ? track_pos_ : pos_;
  // Continuing the example: room 91, position 45 gives start = 20 + 145 × 45 / 91 = 91.
  const int start = arrow + (track - size) * (pos - min_) / room;
  return Vertical() ? win::Rect{0, start, Thickness(), start + size} : win::Rect{start, 0, start + size, Thickness()};
}

int ScrollBar::PosAt(int along) const {
  const int arrow = Thickness();
  const win::Rect thumb = ThumbRect();
  const int size = Vertical() ? thumb.Height() : thumb.Width();
  const int track = std::max(1, Length() - 2 * arrow - size);
  const int room = max_ - min_ - std::max(page_ - 1, 0);
  // along is where the thumb's start should go, with the pointer's offset into the thumb already
  // taken off. The result is held within min .. min + room.
  return std::clamp(min_ + (along - arrow) * room / track, min_, min_ + std::max(0, room));
}

void ScrollBar::Scroll(int code, int pos) {
  const WindowHandle parent = ParentHandle();
  if (!parent) return;
  // The code goes in the low word and the position in the high word, each cut to 16 bits; lParam
  // carries the bar's own handle.
  win::SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL,
                   static_cast<WParam>(win::MakeLong(static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(pos))),
                   static_cast<LParam>(Handle()));
}

LResult ScrollBar::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_LBUTTONDOWN: {
      const int at = Along(win::PointFromParam(lParam));
      const win::Rect thumb = ThumbRect();
      const int thumbStart = Vertical() ? thumb.top : thumb.left;
      const int thumbEnd = Vertical() ? thumb.bottom : thumb.right;
      // The arrows are tested first, then the track on either side of the thumb; only a press on
      // the thumb starts a drag.
      if (at < Thickness()) {
        Scroll(SB_LINEUP, 0);
      } else if (at >= Length() - Thickness()) {
        Scroll(SB_LINEDOWN, 0);
      } else if (at < thumbStart) {
        Scroll(SB_PAGEUP, 0);
      } else if (at >= thumbEnd) {
        Scroll(SB_PAGEDOWN, 0);
      } else {
        dragging_ = true;
        // The offset keeps the grabbed point under the pointer while it moves.
        drag_offset_ = at - thumbStart;
        track_pos_ = pos_;
        win::SetCapture(Handle());
        // Returning here skips SB_ENDSCROLL: a press on the thumb sends nothing until the pointer
        // moves or the button is released.
        return 0;
      }
      Scroll(SB_ENDSCROLL, 0);
      return 0;
    }
    case win::WM_MOUSEMOVE:
      if (dragging_) {
        const int pos = PosAt(Along(win::PointFromParam(lParam)) - drag_offset_);
        if (pos != track_pos_) {
          track_pos_ = pos;
          Redraw();
          Scroll(SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case win::WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        win::ReleaseCapture();
        // SB_THUMBPOSITION carries the last tracked position, then SB_ENDSCROLL closes the drag.
        // The redraw comes after dragging_ is cleared, so the thumb is drawn at pos_ again.
        Scroll(SB_THUMBPOSITION, track_pos_);
        Scroll(SB_ENDSCROLL, 0);
        Redraw();
      }
      return 0;
    case SBM_SETPOS:
      return SetPos(static_cast<int>(wParam));
    case SBM_GETPOS:
      return pos_;
    case SBM_SETRANGE:
      SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case SBM_GETRANGE:
      // Each pointer is written only when it is non-zero.
      if (wParam) *reinterpret_cast<int*>(wParam) = min_;
      if (lParam) *reinterpret_cast<int*>(lParam) = max_;
      return 0;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void ScrollBar::Paint(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLORSCROLLBAR, win::RGB(225, 225, 225));
  const int t = Thickness();
  const win::Rect first = win::Rect{0, 0, t, t};
  const win::Rect last = Vertical() ? win::Rect{0, Length() - t, t, Length()} : win::Rect{Length() - t, 0, Length(), t};
  // The arrows and the thumb are plain raised faces with no glyphs.
  for (const win::Rect& r : {first, last, ThumbRect()}) {
    dc.FillRect(r, colors::kFace);
    DrawEdge(dc, r, colors::kLight, colors::kDarkShadow);
  }
}

}  // namespace app
