#pragma once

#include <memory>

#include "converter/cvantorel_dlg.h"
#include "companions/update_check.h"

// The windows and services the program gives its main window: the About
// box, the power-off countdown, the power-off itself (through the power
// manager in use: logind, or a test's), and the update check against the
// maker's site in use (none when that setting is empty).
//
// Made on the UI thread before the main window and kept until the window
// is gone: it owns the update check's worker, which its destruction
// cancels and joins. Tests use it as the program does; they put fakes in
// only where the outside world is reached (the power manager, the shell,
// a local web server as the site).

class ProgramCompanions {
 public:
  ProgramCompanions() = default;
  ~ProgramCompanions();
  ProgramCompanions(const ProgramCompanions&) = delete;
  ProgramCompanions& operator=(const ProgramCompanions&) = delete;

  CvantorelDlg::Companions Make();

  // Whether a check was started, and whether it has ended.
  bool UpdateCheckStarted() const { return checker_ != nullptr; }
  bool UpdateCheckFinished() const { return checker_ && checker_->Finished(); }

 private:
  std::unique_ptr<UpdateChecker> checker_;
};

// The program's main window with its companions, run modally; what the
// application runs once its start-up is done.
class CvantorelApp;
void RunConverterMainDialog(CvantorelApp& application);
