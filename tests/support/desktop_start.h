#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TempFolder;
class XvfbServer;

// What a program's test on an X desktop starts with: the program as built
// beside the test program, an Xvfb screen of its own under a window
// manager, and the environment the program runs with there.

// A program built beside the running test program ("Quorvix", "Zennard").
std::filesystem::path ProgramBesideTests(const std::string& name);

// Starts on `screen` an Xvfb of that size ("1280x800x24") and the window
// manager (a program's name: "openbox") on it; true once both run. Skips
// the test when Xvfb, the manager or xdotool is not installed, fails it
// when either does not start; then false, and the caller goes no further.
[[nodiscard]] bool StartDesktop(XvfbServer& screen, const std::string& manager, const std::string& size);

// The variables a program on the screen runs with: its display, the SDL
// backend, and its settings and videos folders in `home` ("config",
// "videos").
std::vector<std::string> DesktopVariables(const XvfbServer& screen, const TempFolder& home);
