#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// An X server of our own for tests that need real windows.

// Where Xvfb is installed; none when it is not.
std::optional<std::string> FindXvfb();

// Xvfb on a display number it picks itself (-displayfd), so parallel runs
// do not collide; stopped when the object goes.
class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Returns once the server accepts connections; false with the reason.
  bool Start(const std::string& binary, std::string& error, const std::string& screen = "640x480x24");
  // The display name, ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};
