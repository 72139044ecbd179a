#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// An X server of our own for tests that need real windows, and a window
// manager on it for tests of how the windows behave on a desktop.

// Where Xvfb is installed; none when it is not.
std::optional<std::string> FindXvfb();
// Where a program (a window manager: "openbox", "twm") is installed.
std::optional<std::string> FindProgram(const std::string& name);

// Xvfb on a display number it picks itself (-displayfd), so parallel runs
// do not collide; stopped, with its window manager, when the object goes.
class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Returns once the server accepts connections; false with the reason.
  bool Start(const std::string& binary, std::string& error, const std::string& screen = "640x480x24");
  // Starts a window manager on the server and returns once it manages the
  // screen (holds the root window's substructure redirection); false with
  // the reason.
  bool StartWindowManager(const std::string& binary, std::string& error);
  // The display name, ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = 0;
  pid_t manager_pid_ = 0;
  std::string name_;
};
