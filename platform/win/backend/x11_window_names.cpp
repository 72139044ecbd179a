#include "platform/win/backend/x11_window_names.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>

#include <cctype>

namespace win {
namespace {

void SetUtf8Property(::Display* display, ::Window window, const char* name, const std::string& text) {
  const Atom property = XInternAtom(display, name, False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Whether every character of the UTF-8 text is in Latin-1: the code points
// up to U+00FF start with a byte below 0xC4.
bool IsLatin1(const std::string& utf8) {
  for (unsigned char c : utf8)
    if (c >= 0xC4) return false;
  return true;
}

// Latin-1 text as STRING, as every ICCCM reader takes it; anything else as
// UTF8_STRING, which Xlib's readers and today's managers decode. (Xlib's
// own choice between the two, XStdICCTextStyle, leaks in the C locale when
// a character does not fit.)
void SetTextProperty(::Display* display, ::Window window, Atom property, const std::string& text) {
  char* list[] = {const_cast<char*>(text.c_str())};
  XTextProperty value{};
  if (Xutf8TextListToTextProperty(display, list, 1, IsLatin1(text) ? XStringStyle : XUTF8StringStyle, &value) ==
      Success) {
    XSetTextProperty(display, window, &value, property);
    XFree(value.value);
    return;
  }
  if (value.value) XFree(value.value);
  XChangeProperty(display, window, property, XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

std::string ProgramName() {
  const std::string name = program_invocation_short_name ? program_invocation_short_name : "";
  return name.empty() ? "velk" : name;
}

}  // namespace

void SetX11WindowTitle(_XDisplay* display, unsigned long window, const std::string& utf8) {
  if (!display || !window) return;
  // An untitled window (a drop-down list) still says whose it is.
  const std::string title = utf8.empty() ? ProgramName() : utf8;
  SetTextProperty(display, window, XA_WM_NAME, title);
  SetTextProperty(display, window, XA_WM_ICON_NAME, title);
  SetUtf8Property(display, window, "_NET_WM_NAME", title);
  SetUtf8Property(display, window, "_NET_WM_ICON_NAME", title);
  XFlush(display);
}

void SetX11WindowClass(_XDisplay* display, unsigned long window) {
  if (!display || !window) return;
  std::string instance = ProgramName();
  std::string name = instance;
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  XClassHint hint{};
  hint.res_name = instance.data();
  hint.res_class = name.data();
  XSetClassHint(display, window, &hint);
  XFlush(display);
}

}  // namespace win
