#include <algorithm>
#include <cstring>

#include "platform/win/backend/display_backend.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/move_loop.h"
#include "platform/win/windows/system_menu.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_node.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

// The default handling of the window tree's messages: what a window does
// with a message its own handler passes on.

namespace win {

LResult Window::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  WindowNode& node = *node_;
  switch (message) {
    case WM_SETTEXT:
      node.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // A top-level window's text is its name on the desktop (task bars).
      if (!node.parent && IsCreated()) Display().TopLevelChanged(handle_);
      return 1;
    case WM_GETTEXTLENGTH:
      return static_cast<LResult>(node.text.size());
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      const std::size_t copied = std::min<std::size_t>(node.text.size(), wParam - 1);
      auto* buffer = reinterpret_cast<char*>(lParam);
      std::memcpy(buffer, node.text.data(), copied);
      buffer[copied] = '\0';
      return static_cast<LResult>(copied);
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
      if (!pos) return 0;
      const WindowHandle self = handle_;
      if (!(pos->flags & SWP_NOMOVE)) SendMessage(self, WM_MOVE, 0, MakePointParam(Point{pos->x, pos->y}));
      if (!(pos->flags & SWP_NOSIZE) && IsWindow(self))
        SendMessage(self, WM_SIZE, SIZE_RESTORED,
                    static_cast<LParam>(MakeLong(static_cast<std::uint16_t>(pos->cx), static_cast<std::uint16_t>(pos->cy))));
      return 0;
    }
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<DeviceContext*>(wParam);
      if (!dc || !node.background) return 0;
      dc->FillRect(Rect{0, 0, node.rect.Width(), node.rect.Height()}, *node.background);
      return 1;
    }
    case WM_PAINT: {
      PaintScope paint(handle_);
      return 0;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCLBUTTONDOWN:
      if (static_cast<LResult>(wParam) == HTCAPTION) BeginMoveLoop(handle_);
      return 0;
    case WM_NCRBUTTONUP:
      // A right-click on the caption: the window's system menu, where the
      // button was let go.
      if (static_cast<LResult>(wParam) == HTCAPTION) TrackSystemMenu(handle_, PointFromParam(lParam), false);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+Space, pressed (not repeated): the top-level's system menu.
      if (wParam == VK_SPACE && !(lParam & (LParam{1} << 30)))
        SendMessage(WindowTree::TopLevelOf(*this).Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_MOUSEACTIVATE:
      // A child asks its parent first, so a dialog can keep a click on
      // one of its controls from activating it.
      if (node.parent) {
        const LResult parent = SendMessage(node.parent->Handle(), message, wParam, lParam);
        if (parent) return parent;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LowWord(wParam) != WA_INACTIVE) {
        const WindowHandle focus = GetFocus();
        if (focus != handle_ && !IsChild(handle_, focus)) SetFocus(handle_);
      }
      return 0;
    case WM_MOUSEWHEEL:
      // Unhandled turns of the wheel go up to the parent (a list inside a
      // panel scrolls the panel).
      if (node.parent) return SendMessage(node.parent->Handle(), message, wParam, lParam);
      return 0;
    case WM_CLOSE:
      DestroyWindow(handle_);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          ShowWindow(handle_, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(handle_, SW_RESTORE);
          break;
        case SC_CLOSE:
          SendMessage(handle_, WM_CLOSE, 0, 0);
          break;
        case SC_KEYMENU:
          if (lParam == ' ' && !node.parent) TrackSystemMenu(handle_, GetWindowRect(handle_).TopLeft(), true);
          break;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace win
