// The navigation core's host window: the video window inside it and the
// messages the core takes over.

#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "ripper/dvd_mpc_core.h"

// Hooks the host's size, close, key, mouse and graph-event messages into DvdCoreWndProc and has
// the graph post its events to the host as kGraphEventMessage. It then makes the video window a
// frameless child owned by the host, sized to the host's client area, with its input drained to
// the host. Returns false at the first step that fails.
bool CDvdMpcCore::AttachVideoWindow() {
  if (!graph_.window || !graph_.events) return false;
  const bool hooked = hostHook_.Hook(
      host_,
      {win::WM_SIZE, win::WM_CLOSE, win::WM_KEYUP, win::WM_MOUSEMOVE, win::WM_LBUTTONUP, win::WM_RBUTTONDOWN,
       kGraphEventMessage},
      [this](win::MessageId message, win::WParam wParam, win::LParam lParam, win::LResult& result) {
        return DvdCoreWndProc(message, wParam, lParam, result);
      });
  if (!hooked) return false;
  const auto hostParam = static_cast<OAHWND>(host_);
  if (FAILED(graph_.events->SetNotifyWindow(hostParam, kGraphEventMessage, 0))) return false;
  LONG style = 0;
  if (FAILED(graph_.window->get_WindowStyle(&style))) return false;
  // All three bits are cleared and child is set again, so a style with caption and sizing frame
  // ends as a plain child, with other bits kept.
  style &= ~(VIDEO_WS_CHILD | VIDEO_WS_CAPTION | VIDEO_WS_THICKFRAME);
  style |= VIDEO_WS_CHILD;
  if (FAILED(graph_.window->put_WindowStyle(style))) return false;
  if (FAILED(graph_.window->put_Owner(hostParam))) return false;
  // Marked before the last steps: from here on destruction has a video
  // window to give back.
  windowAttached_ = true;
  const win::Rect client = win::GetClientRect(host_);
  if (FAILED(graph_.window->SetWindowPosition(0, 0, client.Width(), client.Height()))) return false;
  return SUCCEEDED(graph_.window->put_MessageDrain(hostParam));
}

// Undoes the child style and the ownership whenever a video window exists, whatever
// windowAttached_ says.
void CDvdMpcCore::DetachVideoWindow() {
  if (!graph_.window) return;
  LONG style = 0;
  if (SUCCEEDED(graph_.window->get_WindowStyle(&style))) graph_.window->put_WindowStyle(style & ~VIDEO_WS_CHILD);
  graph_.window->put_Owner(0);
  windowAttached_ = false;
}

// True means the message is consumed with result 0; false leaves it to the host's own handling.
bool CDvdMpcCore::DvdCoreWndProc(win::MessageId message, win::WParam wParam, win::LParam lParam,
                                 win::LResult& result) {
  result = 0;
  switch (message) {
    case win::WM_SIZE:
      if (graph_.window) {
        const win::Rect client = win::GetClientRect(host_);
        graph_.window->SetWindowPosition(0, 0, client.Width(), client.Height());
      }
      return true;
    case win::WM_CLOSE:
      owner_->OnVideoWindowClose();
      return true;
    case win::WM_KEYUP: {
      if (!graph_.dvdControl) return false;
      IDvdControl2& dvd = *graph_.dvdControl.Get();
      // Arrow keys move the menu highlight and Return presses it. Escape is swallowed with no
      // action, and any other key is passed on.
      switch (wParam) {
        case win::VK_RETURN:
          dvd.ActivateButton();
          return true;
        case win::VK_LEFT:
          dvd.SelectRelativeButton(DVD_Relative_Left);
          return true;
        case win::VK_UP:
          dvd.SelectRelativeButton(DVD_Relative_Upper);
          return true;
        case win::VK_RIGHT:
          dvd.SelectRelativeButton(DVD_Relative_Right);
          return true;
        case win::VK_DOWN:
          dvd.SelectRelativeButton(DVD_Relative_Lower);
          return true;
        case win::VK_ESCAPE:
          return true;
        default:
          return false;
      }
    }
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONUP: {
      if (!graph_.dvdControl) return false;
      // The cursor's client position in the host goes to the navigator: moving highlights the
      // button there, and releasing the left button activates it.
      const win::Point at = win::PointFromParam(lParam);
      const DVD_POINT point{at.x, at.y};
      if (message == win::WM_MOUSEMOVE)
        graph_.dvdControl->SelectAtPosition(point);
      else
        graph_.dvdControl->ActivateAtPosition(point);
      return true;
    }
    case win::WM_RBUTTONDOWN:
      owner_->OnContextMenu();  // may delete this: nothing of it after
      return false;
    case kGraphEventMessage:
      // One posted notification may stand for several queued events, and all of them are taken
      // here.
      HandleGraphEvents();
      return true;
    default:
      return false;
  }
}
