#pragma once

#include <optional>
#include <string>

#include "platform/win/windows/window.h"

// The folder chooser behind the ripper main window's Open source and Browse
// commands. The window asks through this class so that a test, or a driver
// that already knows its answer, stands in for the user.
//
// UI thread; each call runs modally and returns when the user has chosen.
class RipChoosers {
 public:
  virtual ~RipChoosers() = default;
  // The folder chosen (a DVD folder, an ISO image or a drive); none when
  // cancelled. `start`: where the chooser opens, empty for anywhere.
  virtual std::optional<std::string> ChooseFolder(win::WindowHandle owner, const std::string& title,
                                                  const std::string& start) = 0;
};

// The framework's own folder chooser. (An ISO image opens when its path is
// given to the program at start.)
class SystemRipChoosers : public RipChoosers {
 public:
  std::optional<std::string> ChooseFolder(win::WindowHandle owner, const std::string& title,
                                          const std::string& start) override;
};
