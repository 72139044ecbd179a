#pragma once

#include <string>

#include "platform/app/wnd.h"

// The application object: one per program. Run installs the error reporter
// (a message box saying what went wrong, e.g. "An invalid argument was
// encountered."), calls InitInstance, runs the message loop while
// InitInstance returned true and a main window lives, then ExitInstance.
// A dialog program runs its main dialog modally inside InitInstance and
// returns false, so the loop after it never runs.
//
// Stable API.

namespace app {

class Application {
 public:
  explicit Application(std::string title = "");
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The object of the running program (the last one constructed and alive).
  static Application* Current();

  virtual bool InitInstance() { return true; }
  // Its answer is Run's result.
  virtual int ExitInstance() { return exit_code_; }
  int Run();

  // The window whose end ends the loop; also the owner of error boxes.
  void SetMainWindow(Wnd* window) { main_window_ = window; }
  Wnd* MainWindow() const { return main_window_; }
  // The main window is being destroyed: the loop ends.
  void MainWindowGone();

  const std::string& Title() const { return title_; }
  void SetExitCode(int code) { exit_code_ = code; }

 private:
  std::string title_;
  Wnd* main_window_ = nullptr;
  Application* previous_ = nullptr;
  int exit_code_ = 0;
  bool running_ = false;
};

}  // namespace app
