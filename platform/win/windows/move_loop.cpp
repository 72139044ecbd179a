#include "platform/win/windows/move_loop.h"

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace win {
namespace {

struct Drag {
  WindowHandle window = 0;
  Point grabbed;     // cursor at the start, screen
  Rect start;        // window rectangle at the start, screen
};
thread_local Drag drag;

void Finish() {
  const WindowHandle window = drag.window;
  drag = Drag{};
  if (IsWindow(window)) SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

bool BeginMoveLoop(WindowHandle window) {
  const WindowHandle top = GetTopLevel(window);
  if (!top || !(GetKeyState(VK_LBUTTON) & 0x8000)) return false;
  if (drag.window) Finish();
  drag = Drag{top, GetCursorPos(), GetWindowRect(top)};
  SendMessage(top, WM_ENTERSIZEMOVE, 0, 0);
  if (!IsWindow(top)) drag = Drag{};
  return drag.window != 0;
}

bool IsInMoveLoop() { return drag.window != 0; }
WindowHandle GetMoveLoopWindow() { return drag.window; }

namespace move_loop {

bool OnMouseMove(Point screen) {
  if (!drag.window) return false;
  const WindowHandle window = drag.window;
  // Moves are measured from the start, so a handler that held the window
  // back does not make it lag behind the cursor afterwards.
  Rect proposed = drag.start.Offset(screen.x - drag.grabbed.x, screen.y - drag.grabbed.y);
  SendMessage(window, WM_MOVING, 0, reinterpret_cast<LParam>(&proposed));
  if (drag.window != window || !IsWindow(window)) return true;
  SetWindowPos(window, 0, proposed.left, proposed.top, proposed.Width(), proposed.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool OnLeftButtonUp(Point screen) {
  if (!drag.window) return false;
  Finish();
  return true;
}

void Forget(WindowHandle window) {
  if (drag.window == window) drag = Drag{};
}

}  // namespace move_loop
}  // namespace win
