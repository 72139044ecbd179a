#pragma once

#include <span>

#include "companions/message_box_look.h"
#include "platform/win/drawing/geometry.h"

// Where the message box and its controls go, from the measured lines of its
// message: the text area is the widest line plus margins, the box 50 wider
// (never under 180) and 100 higher, centred over a rectangle and then kept
// on the screen. Pure arithmetic, so the sizing is tested without windows.

struct MessageBoxGeometry {
  int textWidth = 0;   // tw
  int textHeight = 0;  // th
  win::Rect box;       // screen
  // Client coordinates of the box.
  win::Rect icon;
  win::Rect text;
  win::Rect title;
  win::Rect close;
  win::Rect firstButton;
  win::Rect secondButton;
  bool secondButtonShown = false;
};

inline constexpr int kMessageBoxMinWidth = 180;
inline constexpr win::Size kMessageBoxButtonSize{69, 22};
inline constexpr int kMessageBoxTitleMinWidth = 120;
// Room kept between a box and the screen's edges; the widest line a box
// takes follows from it (longer lines are wrapped before they are measured).
inline constexpr int kMessageBoxScreenMargin = 20;

// The widest line that still fits a box on a screen of this width.
int MessageBoxMaxLineWidth(const win::Rect& screen);

// lines: the extent of each line the message text shows; titleWidth: the
// caption's extent. `over`: the rectangle to centre over (screen).
MessageBoxGeometry LayOutMessageBox(std::span<const win::Size> lines, int titleWidth, unsigned style,
                                    const MessageBoxLook& look, const win::Rect& over, const win::Rect& screen);
