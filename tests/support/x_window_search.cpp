/*
 * Finds a viewable window by name with a depth-first walk from a given window, reading names from
 * WM_NAME.
 */
#include "tests/support/x_window_search.h"

#include <X11/Xutil.h>

std::string XWindowName(::Display* x, ::Window window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(x, window, &name) && name) text = name;
  if (name) XFree(name);
  return text;
}

::Window FindViewableWindow(::Display* x, ::Window under, const std::function<bool(const std::string&)>& nameMatches) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
        nameMatches(XWindowName(x, children[i])))
      found = children[i];
    else
      found = FindViewableWindow(x, children[i], nameMatches);
  }
  if (children) XFree(children);
  return found;
}
