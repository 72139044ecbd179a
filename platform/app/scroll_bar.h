#pragma once

#include "platform/app/control.h"

// Class "ScrollBar" (SBS_HORZ / SBS_VERT): arrows at both ends, a track and
// a thumb sized by the page. Like the system's control it does not move by
// itself: clicks and drags send WM_HSCROLL / WM_VSCROLL to the parent
// (SB_LINEUP/DOWN on the arrows, SB_PAGEUP/DOWN on the track, SB_THUMBTRACK
// while dragging with the position in the high word, SB_THUMBPOSITION at
// the release, then SB_ENDSCROLL), and the parent sets the position.
// Stable API.

namespace app {

inline constexpr const char* kScrollBarClass = "ScrollBar";

class ScrollBar : public Control {
 public:
  void SetRange(int minimum, int maximum);
  void SetPage(int page);
  int SetPos(int pos);  // clamped to minimum .. maximum − page + 1; returns the previous
  int GetPos() const { return pos_; }
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  int Page() const { return page_; }
  bool Vertical() const { return (Style() & SBS_VERT) != 0; }
  // The thumb, client coordinates.
  win::Rect ThumbRect() const;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  void Scroll(int code, int pos);
  int Along(win::Point p) const { return Vertical() ? p.y : p.x; }
  int Thickness() const;
  int Length() const;
  int PosAt(int along) const;

  int min_ = 0;
  int max_ = 100;
  int page_ = 0;
  int pos_ = 0;
  bool dragging_ = false;
  int drag_offset_ = 0;
  int track_pos_ = 0;
};

}  // namespace app
