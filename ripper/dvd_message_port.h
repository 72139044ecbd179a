#pragma once

#include <string>

#include "platform/win/windows/window.h"

// How the navigation core shows its message boxes (DVD errors, warnings, the
// parental level question): the system message box in the program, a
// recording fake in tests. Modal; answers IDOK, IDYES, IDNO as the app
// layer's message box does. UI thread.
class DvdMessagePort {
 public:
  virtual ~DvdMessagePort() = default;
  virtual int Show(win::WindowHandle owner, const std::string& text, const std::string& caption,
                   unsigned style) = 0;
};

// app::MessageBox.
DvdMessagePort& SystemMessageBoxPort();
