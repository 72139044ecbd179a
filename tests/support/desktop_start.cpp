/*
 * Prepares a program's test on an Xvfb desktop: it finds the program beside the test binary,
 * starts a screen with a window manager, and lists the environment the program runs with.
 * StartScreenAndManager skips or fails the test through gtest macros, and StartDesktop reads that
 * outcome back from the test's state.
 */
#include "tests/support/desktop_start.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

namespace {

// gtest's skips and fatal assertions return from the function they stand
// in; StartDesktop tells its caller how this went.
void StartScreenAndManager(XvfbServer& screen, const std::string& manager, const std::string& size) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  const auto managerPath = FindProgram(manager);
  if (!managerPath) GTEST_SKIP() << manager << " is not installed";
  if (!FindProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, size)) << error;
  ASSERT_TRUE(screen.StartWindowManager(*managerPath, error)) << error;
}

}  // namespace

std::filesystem::path ProgramBesideTests(const std::string& name) {
  // On Linux /proc/self/exe links to the running test binary, so its folder is where the sibling
  // programs are looked for.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

bool StartDesktop(XvfbServer& screen, const std::string& manager, const std::string& size) {
  StartScreenAndManager(screen, manager, size);
  return !::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure();
}

std::vector<std::string> DesktopVariables(const XvfbServer& screen, const TempFolder& home) {
  return {"DISPLAY=" + screen.Name(), "VELK_DISPLAY=sdl", "XDG_CONFIG_HOME=" + home.File("config"),
          "XDG_VIDEOS_DIR=" + home.File("videos")};
}
