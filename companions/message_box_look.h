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

// The look ShowMessageBox uses; each program installs its own at start-up
// (until then an empty look: no pictures, black text). UI thread.
void InstallMessageBoxLook(const MessageBoxLook& look);
const MessageBoxLook& InstalledMessageBoxLook();
