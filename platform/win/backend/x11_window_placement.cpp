/*
 * Carries out stacking, placement, iconify and state queries for top-level X windows; each
 * function does nothing, or answers false or kNone, when the display is null or the window zero.
 * RestackX11Windows orders managed windows through XReconfigureWMWindow and then raises
 * override-redirect ones, and X11KeepsUnmapped combines the window's attributes with
 * GetX11WindowState's reading of WM_STATE.
 */
#include "platform/win/backend/x11_window_placement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace win {

void RestackX11Windows(_XDisplay* display, const std::vector<X11StackEntry>& topFirst) {
  if (!display) return;
  // The framed and unframed windows are ordered apart: a frame is the
  // manager's, never named as a sibling by us.
  ::Window above = 0;
  // Each framed entry goes directly below the framed entry before it in the list: for [A, B
  // (override-redirect), C], C goes below A, and B is left to the raise loop.
  for (const X11StackEntry& entry : topFirst) {
    if (entry.overrideRedirect || !entry.window) continue;
    if (above) {
      XWindowChanges changes{};
      changes.sibling = above;
      changes.stack_mode = Below;
      XReconfigureWMWindow(display, entry.window, DefaultScreen(display), CWSibling | CWStackMode, &changes);
    }
    above = entry.window;
  }
  // Bottom first, so the top one ends on top.
  for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it)
    if (it->overrideRedirect && it->window) XRaiseWindow(display, it->window);
  XFlush(display);
}

bool IsOverrideRedirect(_XDisplay* display, unsigned long window) {
  XWindowAttributes attributes{};
  return display && window && XGetWindowAttributes(display, window, &attributes) && attributes.override_redirect;
}

void KeepX11WindowAtItsPlace(_XDisplay* display, unsigned long window) {
  if (!display || !window) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  // The hints already set are read first so that their sizes survive; only the gravity flag is
  // added to them.
  XGetWMNormalHints(display, window, hints, &supplied);
  hints->flags |= PWinGravity;
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
}

bool X11WindowRootPosition(_XDisplay* display, unsigned long window, int& x, int& y) {
  ::Window child = 0;
  // Translating the window's origin (0, 0) into root coordinates gives its screen place whatever
  // frame holds it; the child window found is not used.
  return display && window &&
         XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

bool X11HasWindowManager(_XDisplay* display) {
  XWindowAttributes root{};
  // A manager is the client that redirects the root window's children.
  return display && XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
         (root.all_event_masks & SubstructureRedirectMask);
}

void IconifyX11Window(_XDisplay* display, unsigned long window) {
  if (!display || !window) return;
  XIconifyWindow(display, window, DefaultScreen(display));
  XFlush(display);
}

void DeiconifyX11Window(_XDisplay* display, unsigned long window) {
  if (!display || !window) return;
  XMapRaised(display, window);
  XFlush(display);
}

void WithdrawX11Window(_XDisplay* display, unsigned long window) {
  if (!display || !window) return;
  XWithdrawWindow(display, window, DefaultScreen(display));
  XFlush(display);
}

bool X11KeepsUnmapped(_XDisplay* display, unsigned long window) {
  XWindowAttributes attributes{};
  if (!display || !window || !XGetWindowAttributes(display, window, &attributes)) return false;
  // A mapped window is never reported here; only an unmapped one has its WM_STATE asked.
  if (attributes.map_state != IsUnmapped) return false;
  const X11WindowState state = GetX11WindowState(display, window);
  return state == X11WindowState::kIconic || state == X11WindowState::kNormal;
}

X11WindowState GetX11WindowState(_XDisplay* display, unsigned long window) {
  if (!display || !window) return X11WindowState::kNone;
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  X11WindowState state = X11WindowState::kNone;
  // WM_STATE holds the state and an icon window; only the first of at most two 32-bit items is
  // read, and Xlib returns format-32 data as longs. A value of 3 (IconicState) gives kIconic; a
  // value outside the three ICCCM states leaves kNone.
  if (XGetWindowProperty(display, window, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count >= 1) {
    switch (reinterpret_cast<long*>(data)[0]) {
      case WithdrawnState: state = X11WindowState::kWithdrawn; break;
      case NormalState: state = X11WindowState::kNormal; break;
      case IconicState: state = X11WindowState::kIconic; break;
      default: break;
    }
  }
  // Data can come back even when the type or format did not match, so it is freed whatever the
  // outcome.
  if (data) XFree(data);
  return state;
}

}  // namespace win
