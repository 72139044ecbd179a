#include "ripper/go_to_dialog.h"

#include "platform/app/control_messages.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/ripper_skin.h"

namespace {

app::DialogLayout ChooserLayout(const std::string& heading, std::vector<app::DialogItem> items) {
  const win::Rect screen = win::GetScreenRect();
  app::DialogLayout layout;
  layout.caption = heading;
  layout.rect = win::Rect::FromSize(screen.left + (screen.Width() - CGoToDialog::kWidth) / 2,
                                    screen.top + (screen.Height() - CGoToDialog::kHeight) / 2, CGoToDialog::kWidth,
                                    CGoToDialog::kHeight);
  layout.style = win::WS_POPUP;
  layout.font = win::Font{"Tahoma", 11, win::FW_NORMAL};
  layout.items = {{CGoToDialog::kHeadingId, "Static", win::Rect::FromSize(5, 5, 200, 15), win::WS_VISIBLE, heading}};
  for (app::DialogItem& item : items) layout.items.push_back(std::move(item));
  // Both plain push buttons, so both captions stand centred; Enter still
  // means OK, the dialog's default answer.
  layout.items.push_back({app::IDOK, "Button", win::Rect::FromSize(65, 80, 92, 27),
                          win::WS_VISIBLE | win::WS_TABSTOP | app::BS_PUSHBUTTON, "OK"});
  layout.items.push_back({app::IDCANCEL, "Button", win::Rect::FromSize(185, 80, 92, 27),
                          win::WS_VISIBLE | win::WS_TABSTOP | app::BS_PUSHBUTTON, "Cancel"});
  return layout;
}

}  // namespace

CGoToDialog::CGoToDialog(std::string heading, std::vector<app::DialogItem> items)
    : Dialog(ChooserLayout(heading, std::move(items))) {
  BindControl(kHeadingId, heading_);
  BindControl(app::IDOK, ok_);
  BindControl(app::IDCANCEL, cancel_);
  ok_.DrawBorder(true);
  cancel_.DrawBorder(true);
}

std::string CGoToDialog::HeadingText() const { return heading_.IsCreated() ? heading_.Text() : std::string(); }

win::LResult CGoToDialog::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam))
        ripper::PaintSkinBackground(*dc, win::GetClientRect(Handle()));
      return 1;
    case win::WM_NCHITTEST:
      // Dragged by its body.
      return win::HTCAPTION;
    default:
      return Dialog::OnMessage(message, wParam, lParam);
  }
}
