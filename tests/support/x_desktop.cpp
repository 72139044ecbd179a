/*
 * Looks at and drives an X display for tests through Xlib and XTest. Window lookups walk the tree
 * below the root depth first and keep only viewable windows; finders then filter that list by
 * size, name, WM_STATE or override-redirect. Input helpers turn window coordinates into root ones
 * and send fake pointer and key events, syncing after each. Callers poll these checks through
 * WaitForX, since the server, window manager and program change the screen in their own time.
 */
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

#include <algorithm>
#include <thread>

#include "tests/support/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// Pre-order walk: a viewable child is listed before its descendants, so a frame comes before the
// client inside it; a child that is not viewable is skipped with its whole subtree.
void CollectViewable(::Display* x, ::Window under, std::vector<::Window>& out) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, under, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    out.push_back(children[i]);
    CollectViewable(x, children[i], out);
  }
  if (children) XFree(children);
}

std::string NameOf(::Display* x, ::Window window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(x, window, &name) && name) text = name;
  if (name) XFree(name);
  return text;
}

}  // namespace

bool WaitForX(const std::function<bool()>& check, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    // The check runs before the deadline test, so it runs at least once even with a zero limit.
    if (check()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool Shows(::Display* x, ::Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

long WmState(::Display* x, ::Window window) {
  const Atom wm_state = XInternAtom(x, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = -1;
  // Asks for at most two 32-bit items of type WM_STATE; Xlib returns 32-bit data as longs, so the
  // first long is the state.
  if (XGetWindowProperty(x, window, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count >= 1)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

std::optional<XPlace> PlaceOf(::Display* x, ::Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x, window, &attributes)) return std::nullopt;
  XPlace place;
  ::Window child = 0;
  // Turns the window's own origin into root coordinates, which takes every ancestor, such as a
  // frame, into account.
  if (!XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &place.x, &place.y, &child)) return std::nullopt;
  place.width = attributes.width;
  place.height = attributes.height;
  return place;
}

std::vector<::Window> ViewableWindows(::Display* x) {
  std::vector<::Window> windows;
  CollectViewable(x, DefaultRootWindow(x), windows);
  return windows;
}

::Window FindViewableBySize(::Display* x, int width, int height, const std::string& name) {
  for (::Window window : ViewableWindows(x)) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, window, &attributes) || attributes.width != width || attributes.height != height)
      continue;
    // A frame of the same size holds no name; the client does.
    if (!name.empty() && NameOf(x, window) != name) continue;
    // Without a name, a window counts only if the manager set WM_STATE on it (a client) or it is
    // override-redirect (a popup); a same-sized frame has neither and is passed over.
    if (name.empty() && WmState(x, window) < 0 && !attributes.override_redirect) continue;
    return window;
  }
  return 0;
}

::Window FindNewPopup(::Display* x, const std::vector<::Window>& before) {
  for (::Window window : ViewableWindows(x)) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, window, &attributes) || !attributes.override_redirect) continue;
    if (std::find(before.begin(), before.end(), window) == before.end()) return window;
  }
  return 0;
}

void ClickAt(::Display* x, ::Window window, int left, int top, unsigned button) {
  const auto place = PlaceOf(x, window);
  if (!place) return;
  // The motion is absolute on the default screen, hence root coordinates from PlaceOf plus the
  // offset; an unreadable window sends no events.
  XTestFakeMotionEvent(x, DefaultScreen(x), place->x + left, place->y + top, CurrentTime);
  // XSync waits for the server, so each event is delivered before the pause.
  XSync(x, False);
  // The program sees the pointer arrive before the press, as with a hand.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(x, button, True, CurrentTime);
  XSync(x, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XTestFakeButtonEvent(x, button, False, CurrentTime);
  XSync(x, False);
}

void PressKey(::Display* x, unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(x, keysym);
  XTestFakeKeyEvent(x, code, True, CurrentTime);
  XSync(x, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  XTestFakeKeyEvent(x, code, False, CurrentTime);
  XSync(x, False);
}

void PressKeys(::Display* x, const std::vector<unsigned long>& keysyms) {
  for (unsigned long keysym : keysyms) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), True, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // Releases in reverse so keys pressed first stay down longest: Alt_L, space go down, then space,
  // Alt_L come up.
  for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, *keysym), False, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

bool HasKeyboard(::Display* x, ::Window window) {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x, &focus, &revert);
  // Only exact equality counts; focus on a child of the window, or PointerRoot, gives false.
  return focus == window;
}

std::optional<int> RunXdotool(const std::string& display, const std::vector<std::string>& arguments) {
  const auto xdotool = FindProgram("xdotool");
  if (!xdotool) return std::nullopt;
  TempFolder folder;
  SpawnedProgram run(*xdotool, arguments, {"DISPLAY=" + display}, folder.File("errors.txt"));
  if (!run.Started()) return std::nullopt;
  // A run past the minute gives none; run's destructor then ends and reaps it.
  return run.Wait(std::chrono::minutes(1));
}

std::vector<unsigned long> WindowPixels(::Display* x, ::Window window, int left, int top, int width, int height,
                                        int step) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(x, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  // Samples every step-th pixel of every step-th row: width 10, step 4 reads columns 0, 4 and 8;
  // the mask keeps the low 24 bits.
  for (int py = 0; py < height; py += step)
    for (int px = 0; px < width; px += step) pixels.push_back(XGetPixel(image, px, py) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

double SameShare(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  // Empty or unequal sizes give 0 rather than a ratio; otherwise 3 equal of 4 gives 0.75.
  if (a.empty() || a.size() != b.size()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
  return static_cast<double>(same) / static_cast<double>(a.size());
}
