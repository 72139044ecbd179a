#pragma once

#include "companions/message_box_look.h"

// The ripper's message box: the dark frame and icons of its skin, white
// text, the close button of its About box and the push buttons' pictures.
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
