/*
 * Draws a progress bar and handles its PBM_ messages. The messages go through SetRange and SetPos,
 * which keep the position inside the range and repaint. Paint fills a share of the inner width
 * that FilledWidth computes from that position. When high is not above low, the position is held
 * at low and nothing is filled.
 */
#include "platform/app/progress_bar.h"

#include <algorithm>

namespace app {

void ProgressBar::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
  // An empty or reversed range pins the position to low.
  pos_ = high_ > low_ ? std::clamp(pos_, low_, high_) : low_;
  Redraw();
}

int ProgressBar::SetPos(int pos) {
  const int previous = pos_;
  // Redraws only when the clamped position differs from the old one. The old position is returned
  // either way.
  pos_ = high_ > low_ ? std::clamp(pos, low_, high_) : low_;
  if (pos_ != previous) Redraw();
  return previous;
}

int ProgressBar::FilledWidth(int width) const {
  if (high_ <= low_) return 0;
  // The product is computed in long long so that width times offset cannot overflow int. Example:
  // width 200, range 0..100, position 25 gives 50 px.
  return static_cast<int>(static_cast<long long>(width) * (pos_ - low_) / (high_ - low_));
}

LResult ProgressBar::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_NCHITTEST:
      // Returning HTTRANSPARENT passes mouse hits through to the window underneath.
      return win::HTTRANSPARENT;
    case PBM_SETRANGE: {
      // The previous range is returned with low and high packed as 16-bit words.
      const LResult previous = static_cast<LResult>(win::MakeLong(static_cast<std::uint16_t>(low_), static_cast<std::uint16_t>(high_)));
      SetRange(static_cast<std::int16_t>(win::LowWord(static_cast<WParam>(lParam))),
               static_cast<std::int16_t>(win::HighWord(static_cast<WParam>(lParam))));
      return previous;
    }
    case PBM_SETRANGE32: {
      const LResult previous = static_cast<LResult>(win::MakeLong(static_cast<std::uint16_t>(low_), static_cast<std::uint16_t>(high_)));
      SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
      return previous;
    }
    case PBM_GETRANGE:
      // A nonzero wParam asks for the low end, and zero asks for the high end.
      return wParam ? low_ : high_;
    case PBM_SETPOS:
      return SetPos(static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return SetPos(pos_ + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      const int previous = step_;
      step_ = static_cast<int>(wParam);
      return previous;
    }
    case PBM_STEPIT: {
      int next = pos_ + step_;
      // An overshoot carries over from low. Example: range 0..100, step 10, position 95 gives 105,
      // which becomes 5.
      if (next > high_) next = low_ + (next - high_);
      return SetPos(next);
    }
    case PBM_GETPOS:
      return pos_;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void ProgressBar::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  DrawSunkenBox(dc, client, colors::kWindow);
  const win::Rect inner = client.Inflate(-2, -2);
  const int filled = FilledWidth(inner.Width());
  // The fill sits inside the 2-px sunken border.
  if (filled > 0) dc.FillRect(win::Rect{inner.left, inner.top, inner.left + filled, inner.bottom}, win::RGB(6, 176, 37));
}

}  // namespace app
