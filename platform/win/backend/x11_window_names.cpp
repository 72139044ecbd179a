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

// Latin-1 text as STRING, the rest as compound text, as ICCCM readers
// expect; as UTF8_STRING where the locale's converters would lose a
// character (the C locale knows no en dash).
void SetTextProperty(::Display* display, ::Window window, Atom property, const std::string& text) {
  char* list[] = {const_cast<char*>(text.c_str())};
  XTextProperty value{};
  int converted = Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &value);
  if (converted != Success) {
    if (converted > Success) XFree(value.value);
    value = XTextProperty{};
    converted = Xutf8TextListToTextProperty(display, list, 1, XUTF8StringStyle, &value);
  }
  if (converted == Success) {
    XSetTextProperty(display, window, &value, property);
    XFree(value.value);
    return;
  }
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
