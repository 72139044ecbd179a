// The program Zennard on a real X server: it maps its main window under
// the product's name, opens the disc it is given and plays it in its
// picture area.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/settings/settings_store.h"
#include "ripper/ripper_constants.h"
#include "tests/support/desktop_start.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/support/x_window_search.h"

namespace {

::Window FindViewable(::Display* x, ::Window under, const std::string& name) {
  return FindViewableWindow(x, under, [&](const std::string& text) { return text == name; });
}

// The window's pixels in a rectangle of its own (client) coordinates, as
// the screen shows them: 0xRRGGBB each.
std::vector<unsigned long> Pixels(::Display* x, ::Window window, int left, int top, int width, int height,
                                  int step = 4) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(x, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < height; y += step)
    for (int px = 0; px < width; px += step) pixels.push_back(XGetPixel(image, px, y) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

// Whether nine in ten sampled pixels lie near the colour.
bool MostlyNear(const std::vector<unsigned long>& pixels, unsigned long colour, int tolerance = 12) {
  if (pixels.empty()) return false;
  const auto near = [tolerance](unsigned long a, unsigned long b) {
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d < -tolerance || d > tolerance) return false;
    }
    return true;
  };
  std::size_t close = 0;
  for (unsigned long p : pixels) close += near(p, colour);
  return close * 10 >= pixels.size() * 9;
}

// Whether at least one pixel in twenty differs.
bool Differ(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size()) return true;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
  return changed * 20 >= a.size();
}

// The window as the screen shows it, beside the test's screenshots, for
// whoever reads a failure.
void SaveWindow(::Display* x, ::Window window, const std::string& name) {
  XImage* image = XGetImage(x, window, 0, 0, 780, 580, AllPlanes, ZPixmap);
  if (!image) return;
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots" / "ripper";
  std::filesystem::create_directories(folder);
  if (FILE* file = std::fopen((folder / ("zennard-" + name + ".ppm")).c_str(), "wb")) {
    std::fprintf(file, "P6 780 580 255\n");
    for (int py = 0; py < 580; ++py)
      for (int px = 0; px < 780; ++px) {
        const unsigned long p = XGetPixel(image, px, py);
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
      }
    std::fclose(file);
  }
  XDestroyImage(image);
}

TEST(ZennardProgram, MapsItsWindowOpensTheDiscItIsGivenAndPlaysTheMainTitle) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  const std::filesystem::path disc = dvd_fixture::Folder();
  ASSERT_FALSE(disc.empty());
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, "1024x768x24")) << error;
  TempFolder home;
  ASSERT_TRUE(std::filesystem::exists(ProgramBesideTests("Zennard")));
  SpawnedProgram zennard(ProgramBesideTests("Zennard"), {disc.string()},
                         DesktopVariables(screen, home), home.File("errors.txt"));
  ASSERT_TRUE(zennard.Started());

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  const auto start = std::chrono::steady_clock::now();
  ::Window window = 0;
  // A loaded machine starts programs late; the limit only ends a test that would hang.
  while (!window && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
    window = FindViewable(x, DefaultRootWindow(x), "Velk DVD Ripper");
    if (!window) {
      ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(50)).has_value()) << "the program ended early";
    }
  }
  ASSERT_NE(window, 0u) << "no mapped window named \"Velk DVD Ripper\"";
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
  EXPECT_EQ(attributes.width, 780);
  EXPECT_EQ(attributes.height, 580);

  // The disc opens and runs fast to its main title; the title list then
  // takes the big picture area and the video the small box beside it
  // (585, 301), which still shows the last picture the disc gave.
  bool listed = false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!listed && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(1)).has_value()) << "the program ended early";
    // The list in the big area with its first row selected: one colour
    // across, not the white of the rows below.
    const auto firstRow = Pixels(x, window, 330, 99, 200, 10);
    listed = !firstRow.empty() && !MostlyNear(firstRow, 0xFFFFFF, 24) && MostlyNear(firstRow, firstRow[0]) &&
             MostlyNear(Pixels(x, window, 20, 140, 500, 200), 0xFFFFFF, 24);
  }
  if (!listed) SaveWindow(x, window, "listed");
  ASSERT_TRUE(listed) << "the title list never showed";

  // Play (590, 483) plays the listed main title (black) in the picture
  // box; the button gives its place to Pause.
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
  const auto playButton = Pixels(x, window, 590, 483, 27, 25, 1);
  XTestFakeMotionEvent(x, DefaultScreen(x), rootX + 603, rootY + 495, CurrentTime);
  XFlush(x);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XFlush(x);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
  bool pauseShown = false;
  const auto playLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pauseShown && std::chrono::steady_clock::now() < playLimit) {
    XTestFakeMotionEvent(x, DefaultScreen(x), rootX + 300, rootY + 300, CurrentTime);  // the mouse off the button
    XFlush(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pauseShown = Differ(playButton, Pixels(x, window, 590, 483, 27, 25, 1));
  }
  if (!pauseShown) SaveWindow(x, window, "play");
  EXPECT_TRUE(pauseShown) << "Play did not give its place to Pause";
  bool mainTitleShown = false;
  while (!mainTitleShown && std::chrono::steady_clock::now() < playLimit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mainTitleShown = MostlyNear(Pixels(x, window, 585, 301, 180, 133), 0x000000);
  }
  if (!mainTitleShown) SaveWindow(x, window, "main-title");
  EXPECT_TRUE(mainTitleShown) << "the picture box never showed the main title";
  EXPECT_FALSE(zennard.Wait(std::chrono::milliseconds(1)).has_value()) << "the program ended";
  XCloseDisplay(x);
}

// The settings store of a program started with XDG_CONFIG_HOME=`config`:
// one value of the ripper's key there, written or read.
class RipperSettingsOf {
 public:
  explicit RipperSettingsOf(const std::string& config) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) kept_ = old;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  ~RipperSettingsOf() {
    if (kept_) setenv("XDG_CONFIG_HOME", kept_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  bool Write(const std::string& name, const std::string& value) {
    return win::WriteRegistryString(kRipperSettingsKey, value, name) == 1;
  }
  std::string Read(const std::string& name) {
    std::string value;
    return win::ReadRegistryString(kRipperSettingsKey, name, value) ? value : "(missing)";
  }

 private:
  std::optional<std::string> kept_;
};

std::string RunAndRead(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

// With "FastMode" 0 the disc is not run to a main title; it gets its list
// all the same, Play then plays the listed main title, and a ticked title
// rips whole.
TEST(ZennardProgram, WithFastModeOffTheDiscItIsGivenIsListedPlaysAndRipsATickedTitleWhole) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  const auto openbox = FindProgram("openbox");
  if (!openbox) GTEST_SKIP() << "openbox is not installed";
  const auto xdotool = FindProgram("xdotool");
  if (!xdotool) GTEST_SKIP() << "xdotool is not installed";
  const std::filesystem::path disc = dvd_fixture::Folder();
  ASSERT_FALSE(disc.empty());
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, "1024x768x24")) << error;
  ASSERT_TRUE(screen.StartWindowManager(*openbox, error)) << error;
  TempFolder home;
  ASSERT_TRUE(RipperSettingsOf(home.File("config")).Write("FastMode", "0"));
  SpawnedProgram zennard(ProgramBesideTests("Zennard"), {disc.string()},
                         DesktopVariables(screen, home), home.File("errors.txt"));
  ASSERT_TRUE(zennard.Started());

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  const auto start = std::chrono::steady_clock::now();
  ::Window window = 0;
  // A loaded machine starts programs late; the limit only ends a test that would hang.
  while (!window && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
    window = FindViewable(x, DefaultRootWindow(x), "Velk DVD Ripper");
    if (!window) {
      ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(50)).has_value()) << "the program ended early";
    }
  }
  ASSERT_NE(window, 0u) << "no mapped window named \"Velk DVD Ripper\"";

  // The list takes the big area with its first row selected.
  bool listed = false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!listed && std::chrono::steady_clock::now() < limit) {
    ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(100)).has_value()) << "the program ended early";
    const auto firstRow = Pixels(x, window, 330, 99, 200, 10);
    listed = !firstRow.empty() && !MostlyNear(firstRow, 0xFFFFFF, 24) && MostlyNear(firstRow, firstRow[0]) &&
             MostlyNear(Pixels(x, window, 20, 140, 500, 200), 0xFFFFFF, 24);
  }
  if (!listed) SaveWindow(x, window, "fast-mode-off-listed");
  ASSERT_TRUE(listed) << "the title list never showed with FastMode 0";
  // The program took the stored value as it was (a value it could not
  // read would have been written back as "1").
  EXPECT_EQ(RipperSettingsOf(home.File("config")).Read("FastMode"), "0");
  EXPECT_EQ(RipperSettingsOf(home.File("config")).Read("LoadMode"), "0") << "the program wrote its defaults";

  // Play, clicked by xdotool, gives its place to Pause.
  const auto playButton = Pixels(x, window, 590, 483, 27, 25, 1);
  const std::string display = "DISPLAY=" + screen.Name() + " ";
  const std::string id = std::to_string(window);
  RunAndRead(display + *xdotool + " mousemove --window " + id + " 603 495 click 1");
  bool pauseShown = false;
  const auto playLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pauseShown && std::chrono::steady_clock::now() < playLimit) {
    RunAndRead(display + *xdotool + " mousemove --window " + id + " 300 300");  // off the button
    ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(300)).has_value()) << "the program ended";
    pauseShown = Differ(playButton, Pixels(x, window, 590, 483, 27, 25, 1));
  }
  if (!pauseShown) SaveWindow(x, window, "fast-mode-off-play");
  EXPECT_TRUE(pauseShown) << "Play did not give its place to Pause";
  bool mainTitleShown = false;
  while (!mainTitleShown && std::chrono::steady_clock::now() < playLimit) {
    ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(100)).has_value()) << "the program ended";
    mainTitleShown = MostlyNear(Pixels(x, window, 585, 301, 180, 133), 0x000000);
  }
  if (!mainTitleShown) SaveWindow(x, window, "fast-mode-off-main-title");
  EXPECT_TRUE(mainTitleShown) << "the picture box never showed the main title";

  // The first row's tick off, the second's (the 3:10 sound title) on, then
  // Rip: the title is ripped whole and the end is told in a message box.
  for (const char* at : {" 24 104", " 24 121", " 465 433"}) {
    RunAndRead(display + *xdotool + " mousemove --window " + id + at + " click 1");
    ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(300)).has_value()) << "the program ended";
  }
  ::Window told = 0;
  const auto ripLimit = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while (!told && std::chrono::steady_clock::now() < ripLimit) {
    ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(200)).has_value()) << "the program ended";
    told = FindViewable(x, DefaultRootWindow(x), "information");
  }
  if (!told) SaveWindow(x, window, "fast-mode-off-rip");
  ASSERT_NE(told, 0u) << "no message box told the rip's end";
  std::vector<std::filesystem::path> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.File("videos")))
    if (entry.path().extension() == ".mp4") made.push_back(entry.path());
  ASSERT_EQ(made.size(), 1u) << "only the ticked title is ripped";
  EXPECT_EQ(made[0].filename(), "Title02.mp4");
  // From 0:01 to the second before the title's end.
  const std::string duration =
      RunAndRead("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + made[0].string() + "'");
  EXPECT_NEAR(std::atof(duration.c_str()), 188.0, 1.5) << duration;
  XCloseDisplay(x);
}

}  // namespace
