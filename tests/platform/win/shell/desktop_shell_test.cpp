/*
 * Checks that OpenWithDesktop hands its target to the desktop opener as one argument and launches
 * nothing for an empty target. The fixture puts its own xdg-open script first on PATH. The script
 * writes each argument on its own line to a temporary file, then renames it into place, so
 * Arguments sees either no file or the whole list.
 */
#include "platform/win/shell/desktop_shell.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

// An xdg-open of our own on the PATH that writes down each argument on a
// line of its own.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // The earlier PATH is kept so TearDown can restore it.
    saved_path_ = path ? path : "";
    const std::string script = folder_.Write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                             folder_.File("args") + ".tmp\"\nmv \"" + folder_.File("args") +
                                                             ".tmp\" \"" + folder_.File("args") + "\"\n");
    chmod(script.c_str(), 0755);
    setenv("PATH", (folder_.Path().string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  // Polls every 10 ms for up to a minute; "(never ran)" cannot equal any expected argument list,
  // so a script that never finished fails the comparison.
  std::string Arguments() {
    // Generous: a loaded machine may take long to start the opener's shell.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(folder_.File("args"));
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(never ran)";
  }

  TempFolder folder_;
  std::string saved_path_;
};

TEST_F(FakeOpener, TheTargetIsOneArgumentThatNoShellReads) {
  // The target holds a space, ';', $(), backquotes and quotes: a shell reading it would split it
  // or run the touch, which the last check rules out.
  const std::string target = folder_.Path().string() + "/My Videos; touch pwned $(id) `id` 'q'";
  ASSERT_TRUE(win::OpenWithDesktop(target));
  EXPECT_EQ(Arguments(), target + "\n");
  EXPECT_FALSE(std::ifstream(folder_.File("pwned")).good());
}

TEST(DesktopShell, NothingIsOpenedForAnEmptyTarget) {
  int launches = 0;
  // The launcher captures launches by reference, so it is cleared before the test returns.
  win::SetShellLauncher([&](const std::vector<std::string>&) {
    ++launches;
    return true;
  });
  EXPECT_FALSE(win::OpenWithDesktop(""));
  EXPECT_EQ(launches, 0);
  EXPECT_TRUE(win::OpenWithDesktop("https://example.invalid/help.html"));
  EXPECT_EQ(launches, 1);
  win::SetShellLauncher(nullptr);
}

}  // namespace
