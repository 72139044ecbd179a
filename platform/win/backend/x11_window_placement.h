#pragma once

#include <vector>

struct _XDisplay;

// Where our top-level X windows stand, told to X in requests that stay valid
// whatever runs on the display: their stacking order and their place.
//
// Order: with no window manager, or one that leaves windows at the root, our
// windows are siblings and one is put below the other directly. A
// reparenting manager puts each window into a frame of its own: a sibling
// named in a configure request is then not a sibling, and the server answers
// BadMatch. For those windows the order goes the ICCCM way
// (XReconfigureWMWindow: the request, and on BadMatch the same request sent
// to the manager to carry out). Override-redirect windows (our drop-down
// lists) are never framed: they are raised above the rest.
//
// Place: the programs place their windows absolutely; a manager is asked to
// put the window itself, not its frame, at the place given.
//
// Called on the thread that owns the windows; each change of order costs a
// round trip per managed window.

namespace win {

struct X11StackEntry {
  unsigned long window = 0;
  bool overrideRedirect = false;
};

void RestackX11Windows(_XDisplay* display, const std::vector<X11StackEntry>& topFirst);

// Whether the window manager leaves the window alone (X's override-redirect).
bool IsOverrideRedirect(_XDisplay* display, unsigned long window);

// Asks a window manager to put the window itself, not its frame, at the
// place the program gives (static gravity): the programs place windows
// absolutely, and a manager that adds a title bar would otherwise put the
// frame there and the window below it.
void KeepX11WindowAtItsPlace(_XDisplay* display, unsigned long window);

// Where the window's top-left corner stands on the screen now (a round
// trip); false when the window is gone.
bool X11WindowRootPosition(_XDisplay* display, unsigned long window, int& x, int& y);

// Minimising goes the ICCCM way: the window manager is asked to iconify the
// window (it stays managed, in the task bar and the window switcher, with
// WM_STATE IconicState), and mapping it again asks to restore it. With no
// window manager there is nothing to keep an icon: X leaves the window as
// it is.
bool X11HasWindowManager(_XDisplay* display);
void IconifyX11Window(_XDisplay* display, unsigned long window);
void DeiconifyX11Window(_XDisplay* display, unsigned long window);
// Takes the window off the desktop, from the iconic state too.
void WithdrawX11Window(_XDisplay* display, unsigned long window);
// Whether a window manager still keeps the window (WM_STATE normal or
// iconic) though it is not mapped: the manager unmapped it itself, as it
// does with the transient windows of a window it iconifies.
bool X11KeepsUnmapped(_XDisplay* display, unsigned long window);

// The window's WM_STATE as its window manager set it.
enum class X11WindowState { kNone, kWithdrawn, kNormal, kIconic };
X11WindowState GetX11WindowState(_XDisplay* display, unsigned long window);

}  // namespace win
