/*
 * Lets any thread show a message box on the thread that created the courier. The constructor
 * registers a hidden window in process-wide state under a mutex, Carry sends the request to that
 * window and waits for the button code, and the window procedure runs RunMessageBox. The
 * destructor unregisters the window before destroying it, so late senders get no answer and never
 * reach a freed object.
 */
#include "companions/message_box_courier.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "companions/message_box_dlg.h"
#include "companions/message_box_look.h"
#include "companions/show_message_box.h"
#include "platform/app/application.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace {

// Private message whose lParam points to the caller's MessageBoxRequest; the pointer stays valid
// because the sender waits for the answer.
constexpr win::MessageId kCarryBox = win::kUserMessage + 0x3A1;

// The courier's window and thread; a handle, so a caller racing the
// courier's end sends to a retired handle and gets 0, never a dangling
// object.
std::mutex courier_mutex;
win::WindowHandle courier_window = 0;
std::thread::id courier_thread;

// On Linux the main thread's thread id equals the process id.
bool OnMainThread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

win::WindowHandle MainWindowHandle() {
  app::Application* application = app::Application::Current();
  app::Wnd* main = application ? application->MainWindow() : nullptr;
  return main && main->IsCreated() ? main->Handle() : 0;
}

win::Rect ClientOnScreen(win::WindowHandle window) {
  const win::Point corner = win::ClientToScreen(window, {0, 0});
  return win::GetClientRect(window).Offset(corner.x, corner.y);
}

}  // namespace

class MessageBoxCourier::Window : public win::Window {
 public:
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message != kCarryBox) return win::Window::WindowProc(message, wParam, lParam);
    return RunMessageBox(*reinterpret_cast<const MessageBoxRequest*>(lParam));
  }
};

MessageBoxCourier::MessageBoxCourier() : window_(new Window) {
  std::lock_guard<std::mutex> lock(courier_mutex);
  courier_window = window_->Handle();
  courier_thread = std::this_thread::get_id();
}

MessageBoxCourier::~MessageBoxCourier() {
  {
    std::lock_guard<std::mutex> lock(courier_mutex);
    // Clears the shared state only while it still names this window, so a courier made later keeps
    // its registration.
    if (courier_window == window_->Handle()) {
      courier_window = 0;
      courier_thread = std::thread::id();
    }
  }
  // Retiring the handle answers every caller still waiting with 0.
  delete window_;
}

bool MessageBoxCourier::IsBoxThread() {
  std::lock_guard<std::mutex> lock(courier_mutex);
  if (courier_window) return courier_thread == std::this_thread::get_id();
  return OnMainThread();
}

std::optional<int> MessageBoxCourier::Carry(const MessageBoxRequest& request) {
  win::WindowHandle window = 0;
  {
    std::lock_guard<std::mutex> lock(courier_mutex);
    window = courier_window;
  }
  if (!window) return std::nullopt;
  // The handle was copied out under the lock, so waiting for the box never holds the mutex.
  const win::LResult answer = win::SendMessage(window, kCarryBox, 0, reinterpret_cast<win::LParam>(&request));
  // Every box answers a button code; 0 is the send's "nobody answered".
  if (answer == 0) return std::nullopt;
  return static_cast<int>(answer);
}

int RunMessageBox(const MessageBoxRequest& request) {
  MessageBoxDlg box(InstalledMessageBoxLook());
  box.SetMessage(request.text);
  box.SetStyle(request.style);
  box.SetCaption(request.caption);
  const win::WindowHandle mainWindow = MainWindowHandle();
  // An owner that is no longer a window is dropped, and the main window stands in for it.
  const win::WindowHandle owner = win::IsWindow(request.owner) ? request.owner : 0;
  if (request.centred) {
    const win::WindowHandle over = owner ? owner : mainWindow;
    // A hidden or minimised window has no useful client area, so the box centres over the screen
    // instead; with centred false no rectangle is set and the dialog chooses.
    if (over && win::IsWindowVisible(over) && !win::IsIconic(over)) box.SetCentreOver(ClientOnScreen(over));
    else box.SetCentreOver(win::GetScreenRect());
  }
  // The box is modal to the window it speaks for: its owner's top-level,
  // else the main window.
  const win::WindowHandle modalOwner = owner ? win::GetTopLevel(owner) : mainWindow;
  box.SetOwner(owner ? owner : modalOwner);
  const int result = box.DoModal(modalOwner);
  // A negative DoModal result is answered with the style's close result, the same answer the close
  // button gives.
  return result < 0 ? MessageBoxCloseResult(request.style) : box.BoxResult();
}
