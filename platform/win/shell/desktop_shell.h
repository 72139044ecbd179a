#pragma once

#include <functional>
#include <string>
#include <vector>

// Hands a folder or a web address to the desktop's own opener (xdg-open):
// the file manager shows a folder, the browser a page. The target travels as
// one argument of a spawned program, never through a shell, so no character
// of it is ever interpreted. The program is not waited for; its exit is
// collected in the background.
//
// Any thread. Tests put a launcher of their own in place of the spawn.

namespace win {

// The argument vector of one launch: program first.
using ShellLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// Null puts back the real spawn.
void SetShellLauncher(ShellLauncher launcher);

// xdg-open TARGET. False when the target is empty or the program could not
// be started; what the opener makes of the target is its own affair.
bool OpenWithDesktop(const std::string& target);

}  // namespace win
