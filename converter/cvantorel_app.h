#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/app/application.h"

// The converter's application object. Its start-up reads the settings
// (writing missing values back), sets the application title, loads the
// skin, and then runs the main window modally; when that returns the
// program ends. There is no message loop of its own and no command line.
//
// The main window is run through a small seam, so the start-up sequence can
// be driven on its own; the program passes the run of its main dialog.
// While the main window runs, message boxes asked for on other threads are
// carried to this (the UI) thread.
//
// UI thread. One object per program; app::Application::Current() finds it.

// What one start differs in: the program's defaults, or a test's.
struct ConverterStartUp {
  // The maker's site (scheme and host); empty: none.
  std::string site;
  std::filesystem::path skinFolder;

  static ConverterStartUp Defaults();
};

class CvantorelApp : public app::Application {
 public:
  // Runs the main window modally; called once from InitInstance.
  using MainDialogRun = std::function<void(CvantorelApp&)>;

  explicit CvantorelApp(MainDialogRun runMainDialog, ConverterStartUp startUp = ConverterStartUp::Defaults());

  // Always false: the program ends after ExitInstance.
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  MainDialogRun run_main_dialog_;
  ConverterStartUp start_up_;
};
