#pragma once

#include <filesystem>
#include <ostream>
#include <string>

// One check that both programs' desktop tests run, a table of screens and
// window managers each: the program is started on an Xvfb screen of that
// size under that manager, its window may be dragged towards the right edge
// (through xdotool, as a hand does), its settings button is clicked where the screen
// shows it, and once the docked panel shows, its place is checked (on the
// screen; flush against the main window's right edge wherever both fit
// side by side; never over the main window's caption buttons); then the
// main window's close button, clicked through xdotool where the screen
// shows it, must end the program.
//
// Reports through gtest's assertions, skips when Xvfb, the manager or
// xdotool is missing.

namespace desktop_panel {

// A rectangle of the main window, in its own pixels.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Program {
  std::filesystem::path binary;
  std::string windowName;
  // A settings file (below XDG_CONFIG_HOME) and its text: not a first run,
  // so no help page goes to a browser on the test's desktop.
  std::string settingsFile;
  std::string settingsText;
  int windowWidth = 0;
  int windowHeight = 0;
  Area settingsButton;
  Area closeButton;
  Area minimizeButton;
  int panelWidth = 0;
  // Where the user leaves the window before opening the panel: dragged by
  // the middle of `dragArea` towards the screen's right edge (an empty
  // area: where it opened).
  Area dragArea;
};

struct Desktop {
  const char* manager;
  int width;
  int height;
};

void OpenThePanelThenClose(const Program& program, const Desktop& desktop);

// gtest prints a case by its fields.
void PrintTo(const Desktop& desktop, std::ostream* out);

}  // namespace desktop_panel
