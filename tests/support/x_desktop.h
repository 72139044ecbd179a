#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

// A user's hand and eyes on an X desktop, for the programs' tests under
// Xvfb with a window manager: clicks and keys through XTest, xdotool's
// window commands, and what X says of a window (mapped, WM_STATE, place,
// pixels). Include this after other headers: Xlib's macros (None, Status,
// Bool) clash with names elsewhere.

// Waits until the check holds, looking every 50 ms; false after the limit,
// which is long: a loaded machine's X server, window manager and program
// may each take their time.
bool WaitForX(const std::function<bool()>& check, std::chrono::milliseconds limit = std::chrono::minutes(2));

// Whether the window shows: mapped, and so are its ancestors.
bool Shows(::Display* x, ::Window window);
// The window's WM_STATE as its window manager set it: 0 withdrawn, 1
// normal, 3 iconic; -1 when it has none.
long WmState(::Display* x, ::Window window);
// Where the window's top-left corner stands on the screen, and its size.
struct XPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
std::optional<XPlace> PlaceOf(::Display* x, ::Window window);

// The viewable windows that carry a size of their own, below the root at
// any depth (clients inside their frames too), override-redirect or not.
std::vector<::Window> ViewableWindows(::Display* x);
// The first viewable window of that size (and, when given, that name); 0
// when none.
::Window FindViewableBySize(::Display* x, int width, int height, const std::string& name = {});
// The first viewable override-redirect window (a menu, a list) not among
// `before`; 0 when none.
::Window FindNewPopup(::Display* x, const std::vector<::Window>& before);

// The pointer moves to a point of the window (its own coordinates) and the
// button (1 left, 3 right) is pressed and let go there.
void ClickAt(::Display* x, ::Window window, int left, int top, unsigned button = 1);
// A key (an X keysym such as XK_End) pressed and let go, to whatever window
// has the keyboard.
void PressKey(::Display* x, unsigned long keysym);
// Keys held down together, pressed in order and let go in reverse (XK_Alt_L
// then XK_space: Alt+Space).
void PressKeys(::Display* x, const std::vector<unsigned long>& keysyms);
// Whether the window has the keyboard (X's input focus), as a window
// manager gives it on a click, in its own time.
bool HasKeyboard(::Display* x, ::Window window);

// Runs xdotool with the arguments on the display; its exit status, none
// when it did not end within the limit (it is then killed).
std::optional<int> RunXdotool(const std::string& display, const std::vector<std::string>& arguments);

// The window's pixels (0xRRGGBB) in a rectangle of its own, every `step`
// pixels; empty when it cannot be read.
std::vector<unsigned long> WindowPixels(::Display* x, ::Window window, int left, int top, int width, int height,
                                        int step = 4);
// The share (0 to 1) of pixels that are equal in both.
double SameShare(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b);
