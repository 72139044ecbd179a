// The program Zennard on a real X server, ended by SIGTERM while it rips
// (SIGINT takes the same way; rip_titles_program_test.cpp runs both): the rip stops as the Stop button stops it, and the program ends
// only once the title's file is closed; what is left is a playable file
// under the title's name and nothing else.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/desktop_start.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/encoded_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/support/x_window_search.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The regular files below `folder`, by name relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

// The pixels of a rectangle of the window's client area, 0xRRGGBB.
std::vector<unsigned long> Pixels(::Display* x, ::Window window, int left, int top, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(x, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < height; y += 4)
    for (int px = 0; px < width; px += 4) pixels.push_back(XGetPixel(image, px, y) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

// Nine in ten pixels within the tolerance of the colour.
bool MostlyNear(const std::vector<unsigned long>& pixels, unsigned long colour, int tolerance) {
  if (pixels.empty()) return false;
  std::size_t close = 0;
  for (unsigned long p : pixels) {
    bool near = true;
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
      near = near && d >= -tolerance && d <= tolerance;
    }
    close += near;
  }
  return close * 10 >= pixels.size() * 9;
}

void ClickAt(::Display* x, ::Window window, int clientX, int clientY) {
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), clientX, clientY, &rootX, &rootY, &child);
  XTestFakeMotionEvent(x, DefaultScreen(x), rootX, rootY, CurrentTime);
  XFlush(x);
  std::this_thread::sleep_for(200ms);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XFlush(x);
  std::this_thread::sleep_for(100ms);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
}

TEST(ZennardSignals, ASignalDuringARipEndsTheProgramWithTheTitlesFileClosedAndKept) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  encoded_media::QuietFfmpeg();
  const fs::path disc = dvd_fixture::Folder();
  ASSERT_FALSE(disc.empty());
  ASSERT_TRUE(fs::exists(ProgramBesideTests("Zennard")));
  const int number = SIGTERM;
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, "1024x768x24")) << error;
  TempFolder home;
  const fs::path videos = home.File("videos");
  SpawnedProgram zennard(ProgramBesideTests("Zennard"), {disc.string()},
                         DesktopVariables(screen, home), home.File("errors.txt"));
  ASSERT_TRUE(zennard.Started());
  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });

  // The window, then its title list (the disc ran fast to its main
  // title): the first row selected in one colour across, white below.
  ::Window window = 0;
  bool listed = false;
  const auto limit = std::chrono::steady_clock::now() + 180s;
  while (!listed && std::chrono::steady_clock::now() < limit) {
    ASSERT_FALSE(zennard.Wait(1ms).has_value()) << "the program ended early";
    if (!window) window = FindViewableWindow(x, DefaultRootWindow(x), [](const std::string& name) {
      return name == "Velk DVD Ripper";
    });
    if (window) {
      const auto firstRow = Pixels(x, window, 330, 99, 200, 10);
      listed = !firstRow.empty() && !MostlyNear(firstRow, 0xFFFFFF, 24) && MostlyNear(firstRow, firstRow[0], 12) &&
               MostlyNear(Pixels(x, window, 20, 140, 500, 200), 0xFFFFFF, 24);
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(listed) << "the title list never showed";

  // Start: the checked main title is ripped under a temporary name.
  ClickAt(x, window, 465, 433);
  bool ripping = false;
  const auto ripLimit = std::chrono::steady_clock::now() + 180s;
  while (!ripping && std::chrono::steady_clock::now() < ripLimit) {
    ASSERT_FALSE(zennard.Wait(1ms).has_value()) << "the program ended early";
    for (const std::string& file : FilesBelow(videos)) {
      std::error_code sizeError;
      ripping = ripping || (file.find("/.Title01.mp4.part-") != std::string::npos &&
                            fs::file_size(videos / file, sizeError) >= 64 * 1024);
    }
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(ripping) << "no rip began";

  ASSERT_TRUE(zennard.Signal(number));
  const std::optional<int> status = zennard.Wait(60s);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_FALSE(zennard.Killed()) << "the signal ended the program before it closed the file";
  EXPECT_EQ(*status, 128 + number);
  const std::vector<std::string> files = FilesBelow(videos);
  ASSERT_EQ(files.size(), 1u) << (files.empty() ? "" : files[0]);
  EXPECT_EQ(fs::path(files[0]).filename(), "Title01.mp4");
  const std::string file = (videos / files[0]).string();
  const encoded_media::FileFacts facts = encoded_media::Inspect(file);
  ASSERT_TRUE(facts.opened) << file;
  EXPECT_EQ(facts.Count(AVMEDIA_TYPE_VIDEO), 1);
  EXPECT_GT(facts.seconds, 0.5);
  EXPECT_EQ(FfmpegDecodeErrors(file), std::vector<std::string>{});
  XCloseDisplay(x);
}

}  // namespace
