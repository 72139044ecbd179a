#pragma once

#include "companions/message_box_look.h"

// The converter's message box: the light frame and icons of its skin, black
// text, the close button of its About box and the push buttons' pictures.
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
