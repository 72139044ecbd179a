#pragma once

#include <array>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/geometry.h"

// How a program's message box looks: the numbered pictures of its frame,
// icons and buttons, its text colours and where its close and push buttons
// sit. Both programs run the same box; each installs its own look at
// start-up. Plain values; the installed look is read on the UI thread.

struct MessageBoxLook {
  // Frame pictures: each corner at its own size, the edges stretched
  // between the corners, the centre over what is left.
  int frameCentre = 0;
  int frameTopLeft = 0;
  int frameTopRight = 0;
  int frameLeft = 0;
  int frameRight = 0;
  int frameBottomLeft = 0;
  int frameBottomRight = 0;
  int frameTop = 0;
  int frameBottom = 0;

  // Icons by kind: error, warning, question, information.
  std::array<int, 4> icons{};

  // Title and message text colours.
  win::COLORREF titleColor = 0;
  win::COLORREF messageColor = 0;
  // Push button captions.
  win::COLORREF buttonTextColor = 0;

  // The close button: its control id, its place measured from the box's
  // top-right corner (x = W - closeFromRight), its size and pictures
  // (0: none; no mask leaves it rectangular).
  int closeId = 0;
  int closeFromRight = 0;
  int closeTop = 0;
  win::Size closeSize;
  int closeNormal = 0;
  int closeDown = 0;
  int closeOver = 0;
  int closeMask = 0;

  // The push buttons: their top measured from the box's bottom
  // (y = H - buttonsFromBottom) and their pictures.
  int buttonsFromBottom = 0;
  int buttonNormal = 0;
  int buttonDown = 0;
  int buttonOver = 0;
  int buttonMask = 0;
};

inline constexpr MessageBoxLook kConverterMessageBoxLook = [] {
  MessageBoxLook look;
  look.frameCentre = 378;
  look.frameTopLeft = 382;
  look.frameTopRight = 385;
  look.frameLeft = 380;
  look.frameRight = 383;
  look.frameBottomLeft = 381;
  look.frameBottomRight = 384;
  look.frameTop = 377;
  look.frameBottom = 379;
  look.icons = {206, 207, 208, 209};
  // Black title on the light band, black message on the light centre.
  look.titleColor = win::RGB(0, 0, 0);
  look.messageColor = win::RGB(0, 0, 0);
  look.buttonTextColor = win::RGB(0, 0, 0);
  look.closeId = 1044;
  look.closeFromRight = 44;
  look.closeTop = 1;
  look.closeSize = {39, 17};
  look.closeNormal = 346;
  look.closeDown = 343;
  look.closeOver = 343;
  look.buttonsFromBottom = 27;
  look.buttonNormal = 366;
  look.buttonDown = 366;
  look.buttonOver = 367;
  look.buttonMask = 362;
  return look;
}();

inline constexpr MessageBoxLook kRipperMessageBoxLook = [] {
  MessageBoxLook look;
  look.frameCentre = 418;
  look.frameTopLeft = 420;
  look.frameTop = 421;
  look.frameTopRight = 417;
  look.frameLeft = 419;
  look.frameRight = 419;
  look.frameBottomLeft = 419;
  look.frameBottomRight = 419;
  look.frameBottom = 419;
  look.icons = {435, 436, 437, 438};
  // White title on the dark band, white message on the dark centre.
  look.titleColor = win::RGB(255, 255, 255);
  look.messageColor = win::RGB(255, 255, 255);
  look.buttonTextColor = win::RGB(0, 0, 0);
  look.closeId = 1161;
  look.closeFromRight = 40;
  look.closeTop = 2;
  look.closeSize = {39, 14};
  look.closeNormal = 329;
  look.closeDown = 329;
  look.closeOver = 330;
  look.closeMask = 338;
  look.buttonsFromBottom = 40;
  look.buttonNormal = 263;
  look.buttonDown = 263;
  look.buttonOver = 264;
  return look;
}();

// The look ShowMessageBox uses; the converter's until a program installs
// its own. UI thread, at start-up.
void InstallMessageBoxLook(const MessageBoxLook& look);
const MessageBoxLook& InstalledMessageBoxLook();
