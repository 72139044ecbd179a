// rip-titles --window drives the real main window and says what the
// headless form says, and leaves the window's pictures when asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win/drawing/bitmap.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose gives the shell's wait status, so 0 means the program exited with code 0.
    status = pclose(pipe);
  }
  return output;
}

TEST(RipTitlesWindow, ListsAndRipsThroughTheMainWindowAndShootsIt) {
  const std::string program = RIP_TITLES_PROGRAM;
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  const std::filesystem::path disc = dvd_fixture::Folder();
  ASSERT_FALSE(disc.empty());
  TempFolder out;
  int status = -1;
  // In window mode, --list must print exactly one row per fixture title, with its time, chapters,
  // aspect, audio and tick.
  EXPECT_EQ(RunCommand("'" + program + "' --window --list '" + disc.string() + "'", status),
            "title 1  00:30:00  chapters 3  aspect 4:3  audio No Audio  checked\n"
            "title 2  00:03:10  chapters 2  aspect 4:3  audio English,French  unchecked\n");
  EXPECT_EQ(status, 0);

  const std::filesystem::path shots = out.Path() / "shots";
  // Standard error goes to /dev/null, so only the result rows on standard output are compared.
  const std::string output = RunCommand("'" + program + "' --window --shots '" + shots.string() +
                                     "' --category 0 --profile 2 --out '" + (out.Path() / "rips").string() +
                                     "' --title 2 --audio 1 --from 00:00:05 --to 00:00:11 '" + disc.string() +
                                     "' 2>/dev/null",
                                 status);
  const std::string file = (out.Path() / "rips" / disc.filename() / "Title02.mp4").string();
  // rfind(prefix, 0) == 0 only checks that the output begins with the title, file and "ok";
  // whatever follows is not compared.
  EXPECT_EQ(output.rfind("title 2  " + file + "  ok  ", 0), 0u) << output;
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(file));
  // Each of the three pictures must load and be 780 by 580.
  for (const char* name : {"titles.png", "play.png", "done.png"}) {
    const win::Bitmap picture = win::Bitmap::LoadPng(shots / name);
    ASSERT_FALSE(picture.IsEmpty()) << name;
    EXPECT_EQ(picture.Width(), 780) << name;
    EXPECT_EQ(picture.Height(), 580) << name;
  }
  // A bad argument is refused before anything opens.
  RunCommand("'" + program + "' --shots '" + shots.string() + "' --list '" + disc.string() + "' 2>/dev/null", status);
  // Only a nonzero exit is checked, not the message.
  EXPECT_NE(status, 0);
}

}  // namespace
