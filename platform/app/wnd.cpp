/*
 * Implements the Wnd base: creation, the three-stage dispatch of WindowProc, the notification
 * helpers, and the thread's input pre-translation chain. InputHook objects register in a
 * per-thread list. PreTranslateChain walks that list first, then asks each Wnd from the target
 * window up through its parents. CreateEx and each InputHook install that chain as the thread
 * loop's message filter. The first install also routes the window layer's system menus through
 * TrackPopupMenu.
 */
#include "platform/app/wnd.h"

#include <algorithm>
#include <vector>

#include "platform/app/application.h"
#include "platform/app/control_factory.h"
#include "platform/app/popup_menu.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/system_menu.h"
#include "platform/win/windows/window_placement.h"

namespace app {

Wnd::~Wnd() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

Wnd* Wnd::FromHandle(WindowHandle handle) {
  // A null handle returns at once; a window of the tree that is not a Wnd gives null from the
  // cast.
  return handle ? dynamic_cast<Wnd*>(win::WindowTree::Find(handle)) : nullptr;
}

bool Wnd::CreateEx(const std::string& className, const std::string& text, std::uint32_t style, std::uint32_t exStyle,
                   const win::Rect& rect, WindowHandle parent, int id) {
  InstallPreTranslateFilter();
  RegisterControlClasses();
  win::CreateParams params;
  params.className = className;
  params.text = text;
  params.style = style;
  params.exStyle = exStyle;
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  if (!Create(params)) return false;
  // The handle is kept because PreSubclassWindow may destroy the window; creation then reports
  // false rather than success.
  const WindowHandle self = Handle();
  PreSubclassWindow();
  return win::IsWindow(self);
}

bool Wnd::DestroyWindow() { return IsCreated() && win::DestroyWindow(Handle()); }

void Wnd::MapMessage(MessageId message, MessageHandler handler) { messages_[message] = std::move(handler); }
void Wnd::MapCommand(int id, int code, std::function<void()> handler) { commands_[{id, code}] = std::move(handler); }
void Wnd::MapNotify(int id, int code, std::function<LResult(const NotifyHeader&)> handler) {
  notifies_[{id, code}] = std::move(handler);
}

bool Wnd::Reflect(MessageId message, WParam wParam, LParam lParam, LResult& result) {
  WindowHandle from = 0;
  // These messages carry the sending control's handle in lParam. WM_NOTIFY and WM_DRAWITEM instead
  // point to a struct whose field names the sender.
  if (message == win::WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL || IsCtlColorMessage(message)) {
    from = static_cast<WindowHandle>(lParam);
  } else if (message == WM_NOTIFY && lParam) {
    from = reinterpret_cast<const NotifyHeader*>(lParam)->from;
  } else if (message == WM_DRAWITEM && lParam) {
    from = reinterpret_cast<const DrawItemInfo*>(lParam)->item;
  }
  if (!from || from == Handle()) return false;
  Wnd* child = FromHandle(from);
  // Only a direct child that is a Wnd gets the message back; anything else falls through to this
  // window's normal handling.
  if (!child || win::GetParent(from) != Handle()) return false;
  return child->OnReflected(message, wParam, lParam, result);
}

LResult Wnd::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  LResult result = 0;
  if (Reflect(message, wParam, lParam, result)) return result;
  if (auto it = messages_.find(message); it != messages_.end()) {
    // The handler is copied so it survives if it replaces or erases its own map entry.
    MessageHandler handler = it->second;  // may unmap itself
    return handler(wParam, lParam);
  }
  if (message == win::WM_COMMAND && !commands_.empty()) {
    // The code goes through int16_t so it matches the int key given to MapCommand: a high word of
    // 0xFFFF becomes -1.
    auto it = commands_.find({win::LowWord(wParam), static_cast<std::int16_t>(win::HighWord(wParam))});
    if (it != commands_.end()) {
      auto handler = it->second;
      handler();
      return 0;
    }
  }
  if (message == WM_NOTIFY && lParam && !notifies_.empty()) {
    const auto& header = *reinterpret_cast<const NotifyHeader*>(lParam);
    auto it = notifies_.find({header.id, header.code});
    if (it != notifies_.end()) {
      auto handler = it->second;
      return handler(header);
    }
  }
  return OnMessage(message, wParam, lParam);
}

LResult Wnd::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  if (message == win::WM_COMMAND) {
    if (OnCommand(win::LowWord(wParam), static_cast<std::int16_t>(win::HighWord(wParam)),
                  static_cast<WindowHandle>(lParam)))
      return 0;
    return 0;
  }
  if (message == WM_NOTIFY && lParam) {
    LResult result = 0;
    OnNotify(*reinterpret_cast<const NotifyHeader*>(lParam), result);
    return result;
  }
  if (IsCtlColorMessage(message) && wParam) {
    return reinterpret_cast<LResult>(
        OnCtlColor(*reinterpret_cast<win::DeviceContext*>(wParam), static_cast<WindowHandle>(lParam), message));
  }
  if (message == win::WM_NCDESTROY) {
    // When the application's main window is being destroyed, the application is told before
    // default handling runs.
    if (Application* app = Application::Current(); app && app->MainWindow() == this) app->MainWindowGone();
  }
  return Default(message, wParam, lParam);
}

WindowHandle Wnd::ParentHandle() const { return win::GetParent(Handle()); }
int Wnd::Id() const { return win::GetDlgCtrlID(Handle()); }
std::string Wnd::Text() const { return win::GetWindowText(Handle()); }
void Wnd::SetText(const std::string& text) { win::SetWindowText(Handle(), text); }
std::uint32_t Wnd::Style() const { return win::GetWindowStyle(Handle()); }
bool Wnd::IsEnabled() const { return win::IsWindowEnabled(Handle()); }
bool Wnd::IsVisible() const { return win::IsWindowVisible(Handle()); }
win::Rect Wnd::ClientRect() const { return win::GetClientRect(Handle()); }
void Wnd::Invalidate(bool erase) { win::InvalidateRect(Handle(), nullptr, erase); }

LResult Wnd::NotifyParent(int code) {
  const WindowHandle parent = ParentHandle();
  if (!parent) return 0;
  return win::SendMessage(parent, win::WM_COMMAND, CommandParam(Id(), code), static_cast<LParam>(Handle()));
}

LResult Wnd::SendNotify(NotifyHeader& header, int code) {
  // The header is filled before the send so the parent sees the sender, id and code. With no
  // parent nothing is sent and the result is 0.
  header.from = Handle();
  header.id = Id();
  header.code = code;
  const WindowHandle parent = ParentHandle();
  if (!parent) return 0;
  return win::SendMessage(parent, WM_NOTIFY, static_cast<WParam>(header.id), reinterpret_cast<LParam>(&header));
}

namespace {
std::vector<InputHook*>& Hooks() {
  // thread_local gives each thread its own list, matching the per-thread message loop the filter
  // is installed on.
  thread_local std::vector<InputHook*> hooks;
  return hooks;
}
}  // namespace

InputHook::InputHook(std::function<bool(const win::PostedMessage&)> hook) : hook_(std::move(hook)) {
  InstallPreTranslateFilter();
  Hooks().push_back(this);
}

InputHook::~InputHook() { std::erase(Hooks(), this); }

bool PreTranslateChain(const win::PostedMessage& message) {
  // Newest first: a menu opened over a tool tip's tool sees the mouse first.
  const std::vector<InputHook*> hooks = Hooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    // The check against the live list skips a hook destroyed by an earlier hook in this pass.
    if (std::find(Hooks().begin(), Hooks().end(), *it) == Hooks().end()) continue;  // gone meanwhile
    // The function is copied so it outlives its InputHook if the hook destroys its own scope.
    auto hook = (*it)->hook_;
    if (hook(message)) return true;
  }
  // Ancestors that are not Wnds are skipped, but the climb continues up to the top-level window.
  for (WindowHandle h = message.window; h; h = win::GetParent(h)) {
    if (Wnd* w = Wnd::FromHandle(h))
      if (w->PreTranslateMessage(message)) return true;
  }
  return false;
}

void InstallPreTranslateFilter() {
  // The window layer's system menus show as the framework's popup menus.
  static const bool tracker = [] {
    win::SetMenuTracker([](const win::Menu& menu, win::Point at, WindowHandle owner, bool fromKeyboard) {
      // A menu opened from the keyboard starts with its first item highlighted.
      return TrackPopupMenu(menu, TPM_RETURNCMD | (fromKeyboard ? TPM_FIRSTITEMHOT : 0u), at, owner);
    });
    return true;
  }();
  (void)tracker;
  // Set again on every window made: cheap, and it comes back after a test
  // or a tool has taken the thread's filter away.
  win::MessageLoop::ForCurrentThread().SetMessageFilter(PreTranslateChain);
}

}  // namespace app
