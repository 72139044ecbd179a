/*
 * Describes the ripper's About box as an AboutLook for the shared CAboutDlg: where the title goes
 * and its font and colour, the OK and close buttons with their pictures and results, and the
 * dialog font.
 */
#include "ripper/dlg_about.h"

#include "platform/app/control_messages.h"

AboutLook RipperAboutLook() {
  AboutLook look;
  look.background = 415;
  look.titleId = CDlgAbout::kTitleId;
  look.title = win::Rect::FromSize(0, 55, 430, 18);
  look.titleFont = win::Font{"Verdana", 13, win::FW_BOLD};
  look.titleColor = win::RGB(255, 255, 255);
  look.ok = win::Rect::FromSize(150, 260, 69, 22);
  look.okPictures = {263, 263, 264, 0};
  look.okIsDefault = true;
  look.closeId = CDlgAbout::kCloseId;
  look.close = win::Rect::FromSize(390, 2, 39, 14);
  look.closePictures = {329, 329, 330, 338};
  look.closeResult = app::IDOK;
  look.titleAsCaption = true;
  look.dialogFont = win::Font{"Tahoma", 11, win::FW_NORMAL};
  return look;
}

CDlgAbout::CDlgAbout(std::string title) : CAboutDlg(RipperAboutLook(), std::move(title)) {}
