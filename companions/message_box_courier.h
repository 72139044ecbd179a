#pragma once

#include <optional>
#include <string>

#include "platform/win/windows/window.h"

// Where message boxes run. A box is a window and belongs to the UI thread;
// a worker thread that has something to say (the update check's offer)
// hands its box to the courier, which runs it on the thread that made the
// courier and hands the answer back.
//
// A program makes one courier on its UI thread at start-up and keeps it
// until its windows are gone. While none lives, boxes run only on the
// process's main thread. When the courier goes, callers still waiting get
// no answer (the box is refused), so a thread the UI thread waits for at
// exit never hangs on one.

struct MessageBoxRequest {
  std::string caption;
  win::WindowHandle owner = 0;
  std::string text;
  unsigned style = 0;
  // Centre over the owner's (else the main window's) client area; false:
  // over the owner when it shows, else the screen.
  bool centred = true;
};

class MessageBoxCourier {
 public:
  MessageBoxCourier();
  ~MessageBoxCourier();
  MessageBoxCourier(const MessageBoxCourier&) = delete;
  MessageBoxCourier& operator=(const MessageBoxCourier&) = delete;

  // Any thread: whether a box asked for here may run right here.
  static bool IsBoxThread();
  // Any thread but the box thread: runs the box there and waits for its
  // answer; none when no courier takes it.
  static std::optional<int> Carry(const MessageBoxRequest& request);

 private:
  class Window;
  Window* window_;
};

// Runs the box on the calling thread, which must be the box thread.
int RunMessageBox(const MessageBoxRequest& request);
