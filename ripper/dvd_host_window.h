#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/app/wnd.h"
#include "platform/win/windows/window.h"

// Hands some of a host window's messages to a handler first: how the
// navigation core takes over the video area's input, size and the graph's
// notification message. The host is a window of the app layer (app::Wnd)
// on the calling thread.
//
// Release (or destruction) ends it for good: from then on the handler is
// never called and the messages taken get the window layer's default
// handling. A handler may release the hook, or delete its owner, while it
// runs. UI thread only.
class DvdHostWindow {
 public:
  // True when it handled the message (`result` is the answer); false sends
  // it on to the default handling.
  using Handler = std::function<bool(win::MessageId, win::WParam, win::LParam, win::LResult& result)>;

  DvdHostWindow() = default;
  ~DvdHostWindow();
  DvdHostWindow(const DvdHostWindow&) = delete;
  DvdHostWindow& operator=(const DvdHostWindow&) = delete;

  // False when the host is not an app layer window of this thread.
  bool Hook(win::WindowHandle host, std::initializer_list<win::MessageId> messages, Handler handler);
  void Release();
  bool IsHooked() const { return link_ != nullptr; }

 private:
  struct Link {
    Handler handler;
    app::Wnd* wnd = nullptr;
  };
  std::shared_ptr<Link> link_;
};
