/*
 * Lays out and drives the small skinned dialogs. CentredLayout builds the layout that the
 * constructor takes, adding OK and Cancel after the caller's items. The constructor binds those
 * two buttons to skinned buttons. OnMessage paints the skin background and passes every other
 * message to the base dialog.
 */
#include "ripper/skinned_small_dialog.h"

#include "platform/app/control_messages.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/ripper_skin.h"

namespace {

constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 27;

}  // namespace

app::DialogLayout CSkinnedSmallDialog::CentredLayout(std::string caption, int width, int height,
                                                     std::vector<app::DialogItem> items, win::Point ok,
                                                     win::Point cancel) {
  const win::Rect screen = win::GetScreenRect();
  app::DialogLayout layout;
  layout.caption = std::move(caption);
  // Centred by halving the leftover space: a 300 x 150 box on a 1920 x 1080 screen starts at 810,
  // 465.
  layout.rect = win::Rect::FromSize(screen.left + (screen.Width() - width) / 2,
                                    screen.top + (screen.Height() - height) / 2, width, height);
  // A bare popup, with no title bar or frame of its own.
  layout.style = win::WS_POPUP;
  layout.font = win::Font{"Tahoma", 11, win::FW_NORMAL};
  layout.items = std::move(items);
  layout.items.push_back({app::IDOK, "Button", win::Rect::FromSize(ok.x, ok.y, kButtonWidth, kButtonHeight),
                          win::WS_VISIBLE | win::WS_TABSTOP | app::BS_PUSHBUTTON, "OK"});
  layout.items.push_back({app::IDCANCEL, "Button",
                          win::Rect::FromSize(cancel.x, cancel.y, kButtonWidth, kButtonHeight),
                          win::WS_VISIBLE | win::WS_TABSTOP | app::BS_PUSHBUTTON, "Cancel"});
  return layout;
}

CSkinnedSmallDialog::CSkinnedSmallDialog(app::DialogLayout layout) : Dialog(std::move(layout)) {
  // These ids must match the buttons that CentredLayout added.
  BindControl(app::IDOK, ok_);
  BindControl(app::IDCANCEL, cancel_);
  ok_.DrawBorder(true);
  cancel_.DrawBorder(true);
}

win::LResult CSkinnedSmallDialog::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam))
        ripper::PaintSkinBackground(*dc, win::GetClientRect(Handle()));
      // Returning 1 tells the system the background is erased, so default erasing never paints
      // over the skin.
      return 1;
    case win::WM_NCHITTEST:
      // Dragged by its body.
      return win::HTCAPTION;
    default:
      return Dialog::OnMessage(message, wParam, lParam);
  }
}
