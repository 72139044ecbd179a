/*
 * Fills in the converter's About box look: title place, font and colour, the OK and close buttons'
 * places and pictures, a close that returns cancel, and a shaped window.
 */
#include "converter/converter_about_look.h"

AboutLook ConverterAboutLook() {
  AboutLook look;
  look.background = 240;
  look.titleId = 1125;
  look.title = win::Rect::FromSize(0, 45, 430, 18);
  look.titleFont.face = "Verdana";
  look.titleFont.height = 10;
  look.titleFont.weight = win::FW_BOLD;
  look.titleColor = win::RGB(0, 0, 0);
  look.ok = win::Rect::FromSize(151, 244, 70, 22);
  look.okPictures = {367, 367, 366, 362};
  look.closeId = 1044;
  look.close = win::Rect::FromSize(386, 1, 39, 17);
  look.closePictures = {346, 343, 343, 0};
  look.closeResult = app::IDCANCEL;
  look.shaped = true;
  return look;
}
