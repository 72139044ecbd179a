#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/app/control_messages.h"
#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/messages/message_queue.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_tree.h"

// The framework's window base: a win::Window with a message map of its own
// and virtual handlers.
//
// How a message reaches the handlers (WindowProc, in this order):
// 1. Notifications from a child that is a Wnd (WM_COMMAND, WM_NOTIFY,
//    WM_CTLCOLOR*, WM_DRAWITEM, WM_HSCROLL/WM_VSCROLL with a control) are
//    first reflected to that child's OnReflected; when it answers, the
//    parent never sees them. So a subclassed control can handle its own.
// 2. The message map: handlers added with MapMessage (any message),
//    MapCommand (control id + notification code) and MapNotify.
// 3. The virtual OnMessage. Classes override it, handle what they handle
//    and pass the rest to their base class's OnMessage; Wnd::OnMessage
//    turns WM_COMMAND / WM_NOTIFY / WM_CTLCOLOR* into OnCommand / OnNotify
//    / OnCtlColor and hands everything else to the layer's default handling.
//
// Keyboard pre-translation: each posted or routed input message goes, before
// its window sees it, to PreTranslateMessage of its window and then of each
// parent up to the top-level (true consumes it). Dialogs handle their keys
// there (Tab, Enter, Escape). Creating a Wnd (CreateEx) installs the filter
// on the thread's loop.
//
// A control that takes over what its creation left (the text of a layout
// item, a style bit) does so in PreSubclassWindow, which CreateEx calls once
// the window exists; so a control made by a dialog layout (BindControl) and
// one made directly become the same.
//
// This API is stable: the skinned controls derive from it.

namespace app {

class Wnd : public win::Window {
 public:
  Wnd() = default;
  ~Wnd() override;

  // The Wnd of a handle of this thread, or null.
  static Wnd* FromHandle(WindowHandle handle);

  // Creates the window, then calls PreSubclassWindow.
  bool CreateEx(const std::string& className, const std::string& text, std::uint32_t style, std::uint32_t exStyle,
                const win::Rect& rect, WindowHandle parent, int id = 0);
  bool DestroyWindow();

  // Message map. A handler replaces the virtual handling of its message.
  using MessageHandler = std::function<LResult(WParam, LParam)>;
  void MapMessage(MessageId message, MessageHandler handler);
  void MapCommand(int id, int code, std::function<void()> handler);
  void MapNotify(int id, int code, std::function<LResult(const NotifyHeader&)> handler);

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) final;

  // True consumes the message (see above).
  virtual bool PreTranslateMessage(const win::PostedMessage& message) { return false; }

  // Convenience.
  WindowHandle ParentHandle() const;
  int Id() const;
  std::string Text() const;
  void SetText(const std::string& text);
  std::uint32_t Style() const;
  bool IsEnabled() const;
  bool IsVisible() const;
  win::Rect ClientRect() const;
  void Invalidate(bool erase = true);
  // Sends WM_COMMAND (MakeLong(id, code), this) to the parent.
  LResult NotifyParent(int code);
  // Sends WM_NOTIFY with the header filled (from, id, code) to the parent.
  LResult SendNotify(NotifyHeader& header, int code);

 protected:
  virtual LResult OnMessage(MessageId message, WParam wParam, LParam lParam);
  // The window exists (created by CreateEx, shown when its style said so).
  virtual void PreSubclassWindow() {}
  // The layer's default handling.
  LResult Default(MessageId message, WParam wParam, LParam lParam) {
    return win::Window::WindowProc(message, wParam, lParam);
  }
  // A notification this window sent to its parent, handed back: true with
  // `result` set stops it there.
  virtual bool OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) { return false; }
  // WM_COMMAND: true when handled.
  virtual bool OnCommand(int id, int code, WindowHandle control) { return false; }
  virtual bool OnNotify(const NotifyHeader& header, LResult& result) { return false; }
  // WM_CTLCOLOR*: colours set on the dc, a brush to fill with; null: the
  // control's defaults.
  virtual const win::Brush* OnCtlColor(win::DeviceContext& dc, WindowHandle control, MessageId kind) { return nullptr; }

 private:
  bool Reflect(MessageId message, WParam wParam, LParam lParam, LResult& result);
  std::map<MessageId, MessageHandler> messages_;
  std::map<std::pair<int, int>, std::function<void()>> commands_;
  std::map<std::pair<int, int>, std::function<LResult(const NotifyHeader&)>> notifies_;
};

// Watchers of the thread's input that come before any window's
// pre-translation (tool tips watch the mouse, a tracking menu takes the
// keys). True consumes the message. Removed by destroying the scope.
class InputHook {
 public:
  explicit InputHook(std::function<bool(const win::PostedMessage&)> hook);
  ~InputHook();
  InputHook(const InputHook&) = delete;
  InputHook& operator=(const InputHook&) = delete;

 private:
  friend bool PreTranslateChain(const win::PostedMessage& message);
  std::function<bool(const win::PostedMessage&)> hook_;
};

// Installs the pre-translation filter on the calling thread's loop.
void InstallPreTranslateFilter();
// Runs the chain for one message; what the filter does.
bool PreTranslateChain(const win::PostedMessage& message);

}  // namespace app
