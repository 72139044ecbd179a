#include "companions/message_box_geometry.h"

#include <algorithm>

namespace {

// The box is the widest line plus 70: 10 past the line, 10 of text margin
// and 50 of frame and icon.
constexpr int kBoxOverLine = 70;

// Keeps [start, start + length) inside [low, high) where it fits; a box
// larger than the screen keeps its top-left corner on it.
int KeepInside(int start, int length, int low, int high) {
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

}  // namespace

int MessageBoxMaxLineWidth(const win::Rect& screen) {
  return std::max(1, screen.Width() - 2 * kMessageBoxScreenMargin - kBoxOverLine);
}

MessageBoxGeometry LayOutMessageBox(std::span<const win::Size> lines, int titleWidth, unsigned style,
                                    const MessageBoxLook& look, const win::Rect& over, const win::Rect& screen) {
  MessageBoxGeometry g;
  int w = 0;
  int h = 0;
  for (const win::Size& line : lines) {
    if (line.cx > w) w = line.cx + 10;
    h += line.cy + 1;
  }
  g.textWidth = w + 10;
  g.textHeight = h + 2;

  // The caption must fit between the left margin and the close button.
  const int titleRoom = std::max(kMessageBoxTitleMinWidth, titleWidth + 4);
  const int width = std::max({g.textWidth + 50, kMessageBoxMinWidth, 10 + titleRoom + look.closeFromRight + 4});
  const int height = g.textHeight + 100;
  int x = over.left + (over.Width() - width) / 2;
  int y = over.top + (over.Height() - height) / 2;
  x = KeepInside(x, width, screen.left, screen.right);
  y = KeepInside(y, height, screen.top, screen.bottom);
  g.box = win::Rect::FromSize(x, y, width, height);

  g.icon = win::Rect::FromSize(10, (height - 32) / 2, 32, 32);
  g.text = win::Rect::FromSize(42, (height - g.textHeight) / 2, g.textWidth, g.textHeight);
  g.close = win::Rect::FromSize(width - look.closeFromRight, look.closeTop, look.closeSize.cx, look.closeSize.cy);
  g.title = win::Rect::FromSize(10, 8, std::max(kMessageBoxTitleMinWidth, std::min(titleRoom, g.close.left - 14)), 16);

  const int buttonY = height - look.buttonsFromBottom;
  const auto [bw, bh] = kMessageBoxButtonSize;
  g.secondButtonShown = (style & 0x0F) != 0;
  if (g.secondButtonShown) {
    g.firstButton = win::Rect::FromSize(width / 2 - 72, buttonY, bw, bh);
    g.secondButton = win::Rect::FromSize(width / 2 + 2, buttonY, bw, bh);
  } else {
    g.firstButton = win::Rect::FromSize(width / 2 - 35, buttonY, bw, bh);
  }
  return g;
}
