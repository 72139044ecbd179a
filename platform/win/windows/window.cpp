/*
 * Binds each Window object to a handle in the process-wide WindowTable, together with the queue of
 * the thread that built it, and sends every handle-addressed call through that table. Posts, sends
 * and timers look the handle up first, so once destruction or RenewHandle removes a handle they
 * fail or return 0. A send from the owning thread calls the window procedure directly; a send from
 * another thread waits in the sender's own loop.
 */
#include "platform/win/windows/window.h"

#include "platform/win/windows/dispatch.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/windows/window_table.h"

namespace win {

// The handle is tied to the queue of the calling thread's message loop, which is what makes the
// window belong to that thread.
Window::Window()
    : handle_(WindowTable::Instance().Add(this, MessageLoop::ForCurrentThread().Queue())),
      node_(std::make_unique<WindowNode>()) {}

Window::~Window() {
  // The window leaves the tree without taking a fresh handle, while its handle still resolves, so
  // the destroy messages can reach it.
  if (node_->created) WindowTree::Destroy(handle_, false);
  // The entry is read before removal because its queue is still needed afterwards to drop what is
  // pending for the handle.
  auto entry = WindowTable::Instance().Find(handle_);
  WindowTable::Instance().Remove(handle_);
  // What is queued for the handle goes now and senders waiting on it are
  // released; a post racing with this is dropped when its turn comes, as the
  // handle no longer resolves.
  if (entry) entry->queue->ForgetWindow(handle_);
}

bool Window::IsCreated() const { return node_->created; }

void Window::RenewHandle() {
  const WindowHandle old = handle_;
  auto entry = WindowTable::Instance().Find(old);
  if (!entry) return;
  // The new handle is added on the same queue before the old one is removed, so the window always
  // has an entry in the table.
  handle_ = WindowTable::Instance().Add(this, entry->queue);
  WindowTable::Instance().Remove(old);
  entry->queue->ForgetWindow(old);
}

bool Window::Post(MessageId message, WParam wParam, LParam lParam) {
  return PostMessage(handle_, message, wParam, lParam);
}

LResult Window::Send(MessageId message, WParam wParam, LParam lParam) {
  return SendMessage(handle_, message, wParam, lParam);
}

bool PostMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
  auto entry = WindowTable::Instance().Find(window);
  if (!entry) return false;
  return entry->queue->Post(PostedMessage{window, message, wParam, lParam});
}

LResult SendMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
  auto entry = WindowTable::Instance().Find(window);
  if (!entry) return 0;
  MessageLoop* own = MessageLoop::IfExistsForCurrentThread();
  // The same queue means this thread owns the window, so the procedure runs nested here with
  // nothing queued.
  if (own && own->Queue() == entry->queue)
    return CallWindowProcReporting(*entry->window, message, wParam, lParam);
  // The sender needs a queue of its own to be answered on.
  return MessageLoop::ForCurrentThread().SendToOtherThread(
      entry->queue, PostedMessage{window, message, wParam, lParam});
}

bool IsWindow(WindowHandle window) { return WindowTable::Instance().Find(window).has_value(); }

bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned milliseconds) {
  auto entry = WindowTable::Instance().Find(window);
  return entry && entry->queue->SetTimer(window, id, milliseconds);
}

bool KillTimer(WindowHandle window, std::uintptr_t id) {
  auto entry = WindowTable::Instance().Find(window);
  return entry && entry->queue->KillTimer(window, id);
}

}  // namespace win
