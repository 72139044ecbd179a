#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

// A report list's header on an X screen, for the programs' tests under
// Xvfb: its band of pixels read from the window, where a header cell went
// after its columns changed, and xdotool's words for dragging a divider and
// double-clicking it. Include this after other headers: Xlib's macros
// (None, Status, Bool) clash with names elsewhere.

// Pixels (0xRRGGBB) of a rectangle of a window, row after row.
struct PixelBand {
  int width = 0;
  int height = 0;
  std::vector<unsigned long> pixels;
  bool Empty() const { return pixels.empty(); }
  unsigned long At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Empty when it cannot be read.
PixelBand ReadBand(::Display* x, ::Window window, int left, int top, int width, int height);
// The band once it stands still: the same for a second, however late a
// loaded machine paints; empty when it never settles within two minutes.
PixelBand SettledBand(::Display* x, ::Window window, int left, int top, int width, int height);

// How far the band's columns from..to (a header cell) moved right between
// two readings: the shift under which they match best, and the share of
// their pixels that then match.
struct BandShift {
  int by = 0;
  double share = 0;
};
BandShift BestShift(const PixelBand& before, const PixelBand& after, int from, int to);

// xdotool's words: a press at a point of the window, the pointer moved
// `by` pixels sideways in steps with the button held, and the release.
std::vector<std::string> DragWords(::Window window, int x, int y, int by);
// xdotool's words: two clicks at a point of the window, quickly.
std::vector<std::string> DoubleClickWords(::Window window, int x, int y);
