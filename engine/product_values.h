#pragma once

#include <string>

// The running program's own values, as the engine both programs share needs
// them. The engine knows no program: each program's main() installs its
// values before it loads a profile or runs a job, and the engine reads them
// on the UI thread from then on. Until a program installs its values the
// settings key is empty, and the settings store refuses to write under it,
// so nothing lands under another program's key.

struct ProductValues {
  // Key under the current user that holds the program's settings; the
  // profile loader and the queue write the chosen format and profile here.
  std::string settingsKeyPath;
  // The output folder the program starts with when its settings name none.
  std::string defaultSavePath;
};

void InstallProductValues(const ProductValues& values);
const ProductValues& RunningProduct();

// The configuration texts in use that the engine reads. They change while
// the program runs (the settings panel picks another folder, the main window
// sets the title again), so each stays one process-wide text, filled by the
// program at start-up from its settings.
extern std::string SavePathInUse;  // the output folder in use
extern std::string AppTitle;       // the application title; caption of the engine's plain message boxes
