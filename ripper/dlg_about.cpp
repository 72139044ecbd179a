#include "ripper/dlg_about.h"

#include "platform/app/control_messages.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"

namespace {

app::DialogLayout AboutLayout(const std::string& title) {
  const win::Rect screen = win::GetScreenRect();
  app::DialogLayout layout;
  layout.caption = title;
  layout.rect = win::Rect::FromSize(screen.left + (screen.Width() - CDlgAbout::kWidth) / 2,
                                    screen.top + (screen.Height() - CDlgAbout::kHeight) / 2, CDlgAbout::kWidth,
                                    CDlgAbout::kHeight);
  layout.style = win::WS_POPUP;
  layout.font = win::Font{"Tahoma", 11, win::FW_NORMAL};
  layout.items = {
      {CDlgAbout::kTitleId, "Static", win::Rect::FromSize(0, 55, 430, 18), win::WS_VISIBLE | win::SS_CENTER, title},
      {app::IDOK, "Button", win::Rect::FromSize(150, 260, 69, 22),
       win::WS_VISIBLE | win::WS_TABSTOP | app::BS_DEFPUSHBUTTON, "OK"},
      {CDlgAbout::kCloseId, "Button", win::Rect::FromSize(390, 2, 39, 14), win::WS_VISIBLE | app::BS_PUSHBUTTON, ""},
  };
  return layout;
}

}  // namespace

CDlgAbout::CDlgAbout(std::string title) : Dialog(AboutLayout(title)), title_text_(std::move(title)) {
  BindControl(kTitleId, title_);
  BindControl(app::IDOK, ok_);
  BindControl(kCloseId, close_);
}

std::string CDlgAbout::TitleText() const { return title_.IsCreated() ? title_.Text() : std::string(); }

bool CDlgAbout::OnInitDialog() {
  title_.SetBoldStyle(false);
  title_.SetFont(win::Font{"Verdana", 13, win::FW_BOLD}, false);
  title_.SetTextColors(win::RGB(255, 255, 255), win::RGB(255, 255, 255), win::RGB(255, 255, 255));
  title_.SetText(title_text_);
  ok_.SetSkin(win::LoadBitmapResource(263), win::LoadBitmapResource(263), win::LoadBitmapResource(264));
  close_.SetSkin(win::LoadBitmapResource(329), win::LoadBitmapResource(329), win::LoadBitmapResource(330),
                 win::LoadBitmapResource(338));
  background_ = win::LoadBitmapResource(415);
  // Centred as dialogs are: on the window it was opened over.
  CenterWindow();
  return true;
}

bool CDlgAbout::OnCommand(int id, int code, win::WindowHandle) {
  if (id == kCloseId && code == app::BN_CLICKED) {
    EndDialog(app::IDOK);
    return true;
  }
  return false;
}

win::LResult CDlgAbout::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message == win::WM_ERASEBKGND) {
    if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam)) {
      if (!background_.IsEmpty()) dc->DrawBitmap(background_, {0, 0});
      else dc->FillRect(win::GetClientRect(Handle()), win::RGB(40, 40, 40));
    }
    return 1;
  }
  return Dialog::OnMessage(message, wParam, lParam);
}
