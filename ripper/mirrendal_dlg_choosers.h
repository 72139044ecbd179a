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
  // The folder chosen; none when cancelled. `start`: where the chooser
  // opens, empty for anywhere.
  virtual std::optional<std::string> ChooseFolder(win::WindowHandle owner, const std::string& title,
                                                  const std::string& start) = 0;
  // Open source: a DVD folder, a drive's folder or an ISO image; none when
  // cancelled. Unless a chooser offers images too, a folder chooser.
  virtual std::optional<std::string> ChooseDiscSource(win::WindowHandle owner, const std::string& title,
                                                      const std::string& start) {
    return ChooseFolder(owner, title, start);
  }
};

// The framework's own choosers; the disc chooser lists ISO images beside
// the folders.
class SystemRipChoosers : public RipChoosers {
 public:
  std::optional<std::string> ChooseFolder(win::WindowHandle owner, const std::string& title,
                                          const std::string& start) override;
  std::optional<std::string> ChooseDiscSource(win::WindowHandle owner, const std::string& title,
                                              const std::string& start) override;
};
