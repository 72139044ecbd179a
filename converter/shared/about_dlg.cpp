/*
 * Builds and skins the About box in code. AboutLayout gives the popup's size and its three
 * controls, and the constructor binds them. OnInitDialog then loads the pictures, sets the title,
 * centres the box and cuts the window to the background's outline. The close button ends the
 * dialog through OnCancel. Erasing stretches the background over the client area, and a press on
 * the body drags the box like a title bar.
 */
#include "converter/shared/about_dlg.h"


#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_placement.h"

namespace {

constexpr int kOkNormalBitmap = 367;
constexpr int kOkHoverBitmap = 366;
constexpr int kOkMaskBitmap = 362;
constexpr int kCloseNormalBitmap = 346;
constexpr int kCloseHotBitmap = 343;

// The title spans the full 430-pixel width at y 45, and the close button starts at x 386, so its
// 39 pixels end at 425, inside the 430 width.
app::DialogLayout AboutLayout() {
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, CAboutDlg::kWidth, CAboutDlg::kHeight);
  layout.style = win::WS_POPUP;
  layout.items = {
      {CAboutDlg::kTitleId, "Static", win::Rect::FromSize(0, 45, 430, 18), win::WS_VISIBLE | win::SS_CENTER, ""},
      {CAboutDlg::kCloseId, "Button", win::Rect::FromSize(386, 1, 39, 17), win::WS_VISIBLE, ""},
      {app::IDOK, "Button", win::Rect::FromSize(151, 244, 70, 22), win::WS_VISIBLE | win::WS_TABSTOP, "OK"},
  };
  return layout;
}

}  // namespace

CAboutDlg::CAboutDlg(std::string appTitle, int backgroundBitmap)
    : app::Dialog(AboutLayout()), appTitle_(std::move(appTitle)), backgroundBitmap_(backgroundBitmap) {
  BindControl(kTitleId, title_);
  BindControl(kCloseId, close_);
  BindControl(app::IDOK, ok_);
}

// Before the window exists the title control holds no text, so the stored title answers instead.
std::string CAboutDlg::TitleText() const { return title_.IsCreated() ? title_.Text() : appTitle_; }

bool CAboutDlg::OnInitDialog() {
  background_ = win::LoadBitmapResource(backgroundBitmap_);

  win::Font font;
  font.face = "Verdana";
  font.height = 10;
  font.weight = win::FW_BOLD;
  title_.SetFont(font, false);
  title_.SetText(appTitle_);

  // The close button gets one hot picture, cloned once for each of its two remaining states.
  const win::Bitmap closeHot = win::LoadBitmapResource(kCloseHotBitmap);
  close_.SetSkin(win::LoadBitmapResource(kCloseNormalBitmap), closeHot.Clone(), closeHot.Clone());
  const win::Bitmap okHover = win::LoadBitmapResource(kOkHoverBitmap);
  const win::Bitmap okNormal = win::LoadBitmapResource(kOkNormalBitmap);
  // OK shows its normal picture in the first two states and the hover picture in the third, and
  // takes the mask picture last.
  ok_.SetSkin(okNormal.Clone(), okNormal.Clone(), okHover.Clone(), win::LoadBitmapResource(kOkMaskBitmap));

  // Centred as dialogs are: on the window it was opened over.
  win::SetWindowPos(Handle(), 0, 0, 0, kWidth, kHeight, win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  // The size is set first so that centring works from the final 430 by 300 box.
  CenterWindow();
  // Without a background picture no region is set, and the window stays rectangular.
  if (background_) win::SetWindowRgn(Handle(), win::BitmapToRegion(background_));
  return true;
}

bool CAboutDlg::OnCommand(int id, int code, win::WindowHandle control) {
  if (id == kCloseId) {
    OnCancel();
    return true;
  }
  return false;
}

win::LResult CAboutDlg::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<win::DeviceContext*>(wParam);
      if (dc && background_) {
        dc->StretchBlt(ClientRect(), background_, win::Rect::FromSize(0, 0, background_.Width(), background_.Height()));
        return 1;
      }
      break;
    }
    case win::WM_LBUTTONDOWN:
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
    dc.SetTextColor(win::RGB(0, 0, 0));
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    // The hollow brush and transparent mode leave the background picture visible behind the title
    // text.
    return &hollow_;
  }
  return nullptr;
}
