/*
 * Builds and runs an About box from an AboutLook. The layout is made before the dialog exists: the
 * title static, the close button and OK, with the program's title as the caption when the look
 * asks. The constructor binds those ids to members. OnInitDialog then loads the background, sets
 * the title's font and text, skins both buttons, sizes and centres the box, and for a shaped look
 * cuts the window to its picture. Later messages paint that picture as the background, let a
 * shaped box be dragged by its body, end the box on the close button, and colour the title.
 */
#include "companions/about_dlg.h"

#include "platform/app/control_messages.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_placement.h"
#include "skin/picture_background.h"

namespace {

std::uint32_t OkStyle(const AboutLook& look) {
  // OK is drawn as the default push button only when the look sets okIsDefault.
  return win::WS_VISIBLE | win::WS_TABSTOP | (look.okIsDefault ? app::BS_DEFPUSHBUTTON : 0);
}

app::DialogLayout AboutLayout(const AboutLook& look, const std::string& appTitle) {
  app::DialogLayout layout;
  if (look.titleAsCaption) layout.caption = appTitle;
  layout.rect = win::Rect::FromSize(0, 0, CAboutDlg::kWidth, CAboutDlg::kHeight);
  layout.style = win::WS_POPUP;
  layout.font = look.dialogFont;
  layout.items = {
      {look.titleId, "Static", look.title, win::WS_VISIBLE | win::SS_CENTER, ""},
      {look.closeId, "Button", look.close, win::WS_VISIBLE, ""},
      {app::IDOK, "Button", look.ok, OkStyle(look), "OK"},
  };
  return layout;
}

// Id 0 gives an empty bitmap and loads nothing, which matches the look's "0: none".
win::Bitmap Picture(int id) { return id ? win::LoadBitmapResource(id) : win::Bitmap(); }

void Skin(CxSkinButton& button, const std::array<int, 4>& pictures) {
  button.SetSkin(Picture(pictures[0]), Picture(pictures[1]), Picture(pictures[2]), Picture(pictures[3]));
}

}  // namespace

CAboutDlg::CAboutDlg(const AboutLook& look, std::string appTitle)
    : app::Dialog(AboutLayout(look, appTitle)), look_(look), appTitle_(std::move(appTitle)) {
  BindControl(look_.titleId, title_);
  BindControl(look_.closeId, close_);
  BindControl(app::IDOK, ok_);
}

// Until the static control exists, the title passed to the constructor is returned.
std::string CAboutDlg::TitleText() const { return title_.IsCreated() ? title_.Text() : appTitle_; }

bool CAboutDlg::OnInitDialog() {
  background_ = Picture(look_.background);

  title_.SetFont(look_.titleFont, false);
  title_.SetText(appTitle_);
  Skin(close_, look_.closePictures);
  Skin(ok_, look_.okPictures);

  // Centred as dialogs are: on the window it was opened over.
  win::SetWindowPos(Handle(), 0, 0, 0, kWidth, kHeight, win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  CenterWindow();
  // The region needs a loaded background; without one, a shaped look stays rectangular.
  if (look_.shaped && background_) win::SetWindowRgn(Handle(), win::BitmapToRegion(background_));
  return true;
}

bool CAboutDlg::OnCommand(int id, int code, win::WindowHandle control) {
  if (id == look_.closeId && code == app::BN_CLICKED) {
    EndDialog(look_.closeResult);
    return true;
  }
  // Any other command, OK's included, returns false and is left to app::Dialog.
  return false;
}

win::LResult CAboutDlg::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      // When the picture does not erase the background, the base dialog erases it.
      if (skin::EraseWithPicture(wParam, ClientRect(), background_)) return 1;
      break;
    case win::WM_LBUTTONDOWN:
      if (!look_.shaped) break;
      // The body drags the box, as a caption would.
      win::SendMessage(Handle(), win::WM_NCLBUTTONDOWN, static_cast<win::WParam>(win::HTCAPTION), lParam);
      return 0;
    default:
      break;
  }
  return app::Dialog::OnMessage(message, wParam, lParam);
}

const win::Brush* CAboutDlg::OnCtlColor(win::DeviceContext& dc, win::WindowHandle control, win::MessageId kind) {
  if (control == title_.Handle()) {
    dc.SetTextColor(look_.titleColor);
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    // The hollow brush leaves the background picture showing behind the title's text.
    return &hollow_;
  }
  // Any other control gets nullptr and keeps its default colours.
  return nullptr;
}
