#pragma once

#include <string>
#include <vector>

// convert-job --window: the same jobs driven through the converter's real
// main window on the headless display, the way a user drives it: the output
// folder through Browse and each file through Add (their choosers answer
// with the given paths), the target through the profile-change path, Start
// pressed as a click; the queue runs until its end. With shots, pictures of
// the window after adding (main.png), with the profile picker open
// (picker.png), with the settings panel beside it (panel.png), with the
// About box over it (about.png), and at the end (done.png).

namespace bench {

struct WindowJobRun {
  int category = 0;
  int profile = 0;
  int forcedMode = 0;  // 0: the window's own choice
  std::string outputFolder;
  std::vector<std::string> files;
  std::string shotsFolder;  // empty: no pictures
};

// Prints the job lines; 0 when every job wrote its output.
int RunConvertJobInWindow(const WindowJobRun& run);

}  // namespace bench
