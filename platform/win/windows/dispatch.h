#pragma once

#include "platform/win/windows/window.h"

namespace win {

// Calls the window's WindowProc. What the handler throws stops here: the
// invalid-argument error and any other exception are reported through the
// error reporter and the result is 0, so nothing unwinds through a loop or
// back into a thread waiting on a send.
LResult CallWindowProcReporting(Window& window, MessageId message, WParam wParam, LParam lParam);

// The same for a handle of the calling thread's windows; 0 when the window
// is gone or belongs to another thread.
LResult DispatchToWindow(WindowHandle handle, MessageId message, WParam wParam, LParam lParam);

}  // namespace win
