#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app/file_chooser.h"

// The two choosers of the main window's commands: the source files to add
// (many at once, no limit on their number) and the output folder. The
// window asks through this class so that a test, or a driver that already
// knows its answers, can stand in for the user.
//
// UI thread; each call runs modally and returns when the user has chosen.

class SourceChoosers {
 public:
  virtual ~SourceChoosers() = default;
  // Full paths in the order chosen; empty when cancelled.
  virtual std::vector<std::string> ChooseSourceFiles(win::WindowHandle owner,
                                                     const std::vector<app::FileFilter>& filters) = 0;
  // The folder chosen; none when cancelled.
  virtual std::optional<std::string> ChooseFolder(win::WindowHandle owner, const std::string& title) = 0;
};

// The framework's own choosers, opening where the user last was.
class SystemChoosers : public SourceChoosers {
 public:
  std::vector<std::string> ChooseSourceFiles(win::WindowHandle owner,
                                             const std::vector<app::FileFilter>& filters) override;
  std::optional<std::string> ChooseFolder(win::WindowHandle owner, const std::string& title) override;

 private:
  std::string last_folder_;
};

// The open-file filter of Add files.
std::vector<app::FileFilter> SourceFileFilters();
