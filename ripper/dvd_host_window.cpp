#include "ripper/dvd_host_window.h"

DvdHostWindow::~DvdHostWindow() { Release(); }

bool DvdHostWindow::Hook(win::WindowHandle host, std::initializer_list<win::MessageId> messages, Handler handler) {
  Release();
  app::Wnd* wnd = app::Wnd::FromHandle(host);
  if (!wnd || !handler) return false;
  auto link = std::make_shared<Link>();
  link->handler = std::move(handler);
  link->wnd = wnd;
  for (win::MessageId message : messages) {
    // The map entry outlives the hook: once released it hands the message
    // to the default handling, as a window without the hook would get.
    wnd->MapMessage(message, [link, message](win::WParam wParam, win::LParam lParam) -> win::LResult {
      if (Handler handler = link->handler) {  // a copy: the call may release the hook
        win::LResult result = 0;
        if (handler(message, wParam, lParam, result)) return result;
      }
      return link->wnd->win::Window::WindowProc(message, wParam, lParam);
    });
  }
  link_ = std::move(link);
  return true;
}

void DvdHostWindow::Release() {
  if (!link_) return;
  link_->handler = nullptr;
  link_.reset();
}
