#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "companions/maker_site.h"
#include "platform/app/application.h"
#include "ripper/ripper_settings.h"

// The ripper's application object. Its start-up installs the ripper's
// product values into the engine, reads the settings (writing missing values
// back), sets the program title, loads the skin and the message box look,
// and then runs the main window modally; when that returns the skin is
// released and the program ends. No message loop of its own, no command
// line.
//
// The main window is run through a seam, so the start-up sequence can be
// driven on its own. While the main window runs, message boxes asked for on
// other threads are carried to this (the UI) thread.
//
// UI thread. One object per program; app::Application::Current() finds it.

// What one start differs in: the program's defaults, or a test's.
struct RipperStartUp {
  std::string site;  // scheme and host of the maker's site; empty: none
  std::filesystem::path skinFolder;

  static RipperStartUp Defaults();
};

class CmirrendalApp : public app::Application {
 public:
  // Runs the main window modally; called once from InitInstance.
  using MainDialogRun = std::function<void(CmirrendalApp&)>;

  explicit CmirrendalApp(MainDialogRun runMainDialog, RipperStartUp startUp = RipperStartUp::Defaults());

  // Always false: the program ends after ExitInstance.
  bool InitInstance() override;
  int ExitInstance() override;

  void LoadSettings();
  // Valid from InitInstance on.
  const RipperSettings& Settings() const { return settings_; }
  RipperSettings& Settings() { return settings_; }
  const MakerSite& Site() const { return site_; }
  // Product name and version, as the About box and the update check show it.
  const std::string& ProgramTitle() const { return program_title_; }

  // The running ripper, or null.
  static CmirrendalApp* Current();

 private:
  MainDialogRun run_main_dialog_;
  RipperStartUp start_up_;
  MakerSite site_;
  RipperSettings settings_;
  std::string program_title_;
};
