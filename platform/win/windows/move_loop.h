#pragma once

#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"

// Dragging a top-level window by its caption: the programs' windows have
// none, so a press that WM_NCHITTEST answers HTCAPTION, or a
// WM_NCLBUTTONDOWN with HTCAPTION that a handler sends for a press on the
// body, starts it (the default handling of WM_NCLBUTTONDOWN). While the left
// button stays down each mouse move sends WM_MOVING with the proposed
// window rectangle, which the handler may change, and then moves the window
// there through SetWindowPos (WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
// WM_MOVE). WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE bracket the drag.
//
// The drag is driven by the routed input (input_routing.h), the same for
// both display backends, rather than by a nested loop: the send that starts
// it returns at once, and the moves and the release that follow are taken by
// the drag instead of going to windows.

namespace win {

// Starts dragging the window's top-level from the cursor's place; false
// when the window is not one of this thread's, or the left button is up.
bool BeginMoveLoop(WindowHandle window);
bool IsInMoveLoop();
// The window being dragged, or 0.
WindowHandle GetMoveLoopWindow();

namespace move_loop {
// Routed input while dragging; each returns true when the drag took it.
bool OnMouseMove(Point screen);
bool OnLeftButtonUp(Point screen);
// The window is going: the drag ends without more messages to it.
void Forget(WindowHandle window);
}  // namespace move_loop

}  // namespace win
