/*
 * Builds the shared docked panel. PanelLayout makes a hidden popup of the Look's size holding only
 * the close button, and LoadSkin loads the pictures the Look names. OnMessage handles the settings
 * message, showing, background erasing and dragging, and passes everything else to the base.
 * Derived panels supply docking, rebuilding and reloading, and this code calls them on each show
 * or hide and on the settings message.
 */
#include "converter/shared/docked_option_panel.h"

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"

namespace {

app::DialogLayout PanelLayout(const DockedOptionPanel::Look& look) {
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, look.width, look.height);
  layout.style = win::WS_POPUP;  // hidden until the main window shows it
  layout.items = {{look.closeId, "Button", look.closeRect, win::WS_VISIBLE, ""}};
  return layout;
}

}  // namespace

DockedOptionPanel::DockedOptionPanel(const Look& look, int templateId, win::WindowHandle host)
    : skin::CMagDialog(PanelLayout(look), templateId, host), look_(look), host_window_(host) {
  BindControl(look_.closeId, close_);
}

void DockedOptionPanel::LoadSkin() {
  background_ = win::LoadBitmapResource(look_.backgroundBitmap);
  // The close button gets one hot picture, cloned once for each of its two remaining states.
  const win::Bitmap closeHot = win::LoadBitmapResource(look_.closeHotBitmap);
  close_.SetSkin(win::LoadBitmapResource(look_.closeNormalBitmap), closeHot.Clone(), closeHot.Clone(),
                 win::LoadBitmapResource(look_.closeMaskBitmap));
}

bool DockedOptionPanel::OnCommand(int id, int code, win::WindowHandle control) {
  // Only a click from the close button counts; other ids and notifications return false for the
  // base to handle.
  if (id == look_.closeId && code == app::BN_CLICKED) {
    OnCloseButton();
    return true;
  }
  return false;
}

bool DockedOptionPanel::PreTranslateMessage(const win::PostedMessage& message) {
  // Swallowing these keys before dispatch keeps the dialog from treating Enter as OK and Escape as
  // cancel.
  if (message.message == win::WM_KEYDOWN && (message.wParam == win::VK_RETURN || message.wParam == win::VK_ESCAPE)) {
    return true;
  }
  return skin::CMagDialog::PreTranslateMessage(message);
}

win::LResult DockedOptionPanel::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case WM_SETTINGS_PANEL:
      if (wParam == 0) {
        // lParam is narrowed to int; 0 asks for the rows of all options.
        ReloadOptionItem(static_cast<int>(lParam));
      } else if (wParam == 1) {
        BuildOptionTree();
      }
      return 1;
    case win::WM_SHOWWINDOW: {
      // The base handles the show or hide first; docking and rebuilding then follow in both cases,
      // whatever wParam says.
      const win::LResult result = skin::CMagDialog::OnMessage(message, wParam, lParam);
      DockBesideHost();
      BuildOptionTree();
      return result;
    }
    case win::WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<win::DeviceContext*>(wParam);
      if (dc && background_) {
        dc->StretchBlt(ClientRect(), background_, win::Rect::FromSize(0, 0, background_.Width(), background_.Height()));
        return 1;
      }
      break;
    }
    case win::WM_LBUTTONDOWN:
      // The body drags the panel; the docking base keeps it on its side.
      win::SetFocus(Handle());
      win::SendMessage(Handle(), win::WM_NCLBUTTONDOWN, static_cast<win::WParam>(win::HTCAPTION), lParam);
      return 0;
    default:
      break;
  }
  return skin::CMagDialog::OnMessage(message, wParam, lParam);
}
