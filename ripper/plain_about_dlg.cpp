#include "ripper/plain_about_dlg.h"

#include "platform/app/control_messages.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"

namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 90;

app::DialogLayout PlainAboutLayout() {
  const win::Rect screen = win::GetScreenRect();
  app::DialogLayout layout;
  layout.caption = "About mirrendal";
  layout.rect = win::Rect::FromSize(screen.left + (screen.Width() - kWidth) / 2,
                                    screen.top + (screen.Height() - kHeight) / 2, kWidth, kHeight);
  layout.style = win::WS_POPUP;
  layout.font = win::Font{"Tahoma", 11, win::FW_NORMAL};
  layout.items = {
      {CPlainAboutDlg::kIconId, "Static", win::Rect::FromSize(12, 12, 32, 32), win::WS_VISIBLE, ""},
      {CPlainAboutDlg::kTextId, "Static", win::Rect::FromSize(56, 20, 190, 16), win::WS_VISIBLE, "mirrendal Version 1.0"},
      {app::IDOK, "Button", win::Rect::FromSize(180, 56, 68, 24),
       win::WS_VISIBLE | win::WS_TABSTOP | win::WS_GROUP | app::BS_DEFPUSHBUTTON, "OK"},
  };
  return layout;
}

}  // namespace

CPlainAboutDlg::CPlainAboutDlg() : Dialog(PlainAboutLayout()) {
  BindControl(kIconId, icon_);
  BindControl(kTextId, text_);
}

std::string CPlainAboutDlg::VersionText() const { return text_.IsCreated() ? text_.Text() : std::string(); }

bool CPlainAboutDlg::OnInitDialog() {
  icon_.SetIcon(win::LoadIconResource(430));
  text_.SetBoldStyle(false);
  CenterWindow();
  return true;
}

win::LResult CPlainAboutDlg::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message == win::WM_ERASEBKGND) {
    if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam)) {
      const win::Rect client = win::GetClientRect(Handle());
      dc->FillRect(client, win::RGB(240, 240, 240));
      dc->FrameRect(client, win::Brush::Solid(win::RGB(128, 128, 128)));
    }
    return 1;
  }
  return Dialog::OnMessage(message, wParam, lParam);
}
