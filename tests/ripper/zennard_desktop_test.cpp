// The program Zennard on a desktop: an X server with the openbox window
// manager, the pointer and keys driven by xdotool as a user's would be.
// Once the disc it is given is listed, the range slider shows its handles
// and span, and digits typed into a time field after a click into it show
// there and reach the row.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/drawing/bitmap.h"
#include "tests/support/desktop_start.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/x_window_search.h"

namespace {

// The ripper's window: its size, where the slider, the start-seconds field
// and the first row's "Start Time" cell stand (client pixels).
constexpr int kWidth = 780, kHeight = 580;
constexpr int kSliderX = 587, kSliderY = 442, kSliderW = 178, kSliderH = 14;
constexpr int kFieldX = 657, kFieldY = 460, kFieldW = 16, kFieldH = 14;
constexpr int kCellX = 14 + 25 + 55 + 60 + 4, kCellY = 95, kCellW = 67, kCellH = 16;
// Colours the kit draws with, as the screen shows them (0xRRGGBB).
constexpr unsigned long kHandleFace = 0xF0F0F0;
constexpr unsigned long kSpan = 0x0078D7;
constexpr unsigned long kWhite = 0xFFFFFF;

// Every pixel of a rectangle of the window, 0xRRGGBB.
std::vector<unsigned long> Pixels(::Display* x, ::Window window, int left, int top, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(x, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < height; ++y)
    for (int px = 0; px < width; ++px) pixels.push_back(XGetPixel(image, px, y) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

// Whether nine in ten pixels lie near the colour.
bool MostlyNear(const std::vector<unsigned long>& pixels, unsigned long colour, int tolerance = 12) {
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

int Count(const std::vector<unsigned long>& pixels, unsigned long colour) {
  int n = 0;
  for (unsigned long p : pixels) n += p == colour;
  return n;
}

// The window as the screen shows it, for people to look at:
// build/screenshots/ripper/zennard-desktop-NAME.png.
void SaveWindow(::Display* x, ::Window window, const std::string& name) {
  const std::vector<unsigned long> pixels = Pixels(x, window, 0, 0, kWidth, kHeight);
  if (pixels.size() != static_cast<std::size_t>(kWidth * kHeight)) return;
  win::Bitmap picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int px = 0; px < kWidth; ++px) {
      const unsigned long p = pixels[static_cast<std::size_t>(y * kWidth + px)];
      picture.SetPixel(px, y, win::RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                       static_cast<int>(p & 0xFF)));
    }
  const auto folder =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots" / "ripper";
  std::filesystem::create_directories(folder);
  picture.SavePng(folder / ("zennard-desktop-" + name + ".png"));
}

// Runs xdotool with `arguments` on the display and waits for it to end;
// true when it ended well.
bool XDoTool(const std::string& xdotool, const std::string& display, const std::vector<std::string>& arguments,
             const std::string& errorsFile) {
  SpawnedProgram tool(xdotool, arguments, {"DISPLAY=" + display}, errorsFile);
  if (!tool.Started()) return false;
  // A loaded machine runs it late; the limit only ends a run that would hang.
  const auto status = tool.Wait(std::chrono::seconds(60));
  return status.has_value() && *status == 0;
}

// Repeats `check` until it holds or the limit passes.
bool Eventually(const std::function<bool()>& check, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return check();
}

TEST(ZennardOnADesktop, TheSliderShowsAndDigitsTypedIntoAClickedTimeFieldShowThere) {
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
  SpawnedProgram zennard(ProgramBesideTests("Zennard"), {disc.string()},
                         DesktopVariables(screen, home), home.File("errors.txt"));
  ASSERT_TRUE(zennard.Started());

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  ::Window window = 0;
  ASSERT_TRUE(Eventually(
      [&] {
        window = FindViewableWindow(x, DefaultRootWindow(x), [](const std::string& name) { return name == "Velk DVD Ripper"; });
        return window != 0 || zennard.Wait(std::chrono::milliseconds(1)).has_value();
      },
      // A loaded machine starts programs late; the limit only ends a test that would hang.
      std::chrono::seconds(120)));
  ASSERT_NE(window, 0u) << "no mapped window named \"Velk DVD Ripper\"";

  // The disc runs fast to its main title, then the list shows with its
  // first row selected (one grey across, not the white of the rows below).
  const bool listed = Eventually(
      [&] {
        const auto row = Pixels(x, window, 330, 99, 200, 10);
        return !row.empty() && !MostlyNear(row, kWhite, 24) && MostlyNear(row, row[0]) &&
               MostlyNear(Pixels(x, window, 20, 140, 500, 200), kWhite, 24);
      },
      std::chrono::seconds(120));
  if (!listed) SaveWindow(x, window, "listed");
  ASSERT_TRUE(listed) << "the title list never showed";
  ASSERT_FALSE(zennard.Wait(std::chrono::milliseconds(1)).has_value()) << "the program ended";

  // The slider: both handles' faces and the span between them.
  std::vector<unsigned long> slider;
  const bool sliderShown = Eventually(
      [&] {
        slider = Pixels(x, window, kSliderX, kSliderY, kSliderW, kSliderH);
        return Count(slider, kHandleFace) > 2 * 80 && Count(slider, kSpan) > 100;
      },
      std::chrono::seconds(60));
  SaveWindow(x, window, "slider");
  EXPECT_TRUE(sliderShown) << "the slider shows " << Count(slider, kHandleFace) << " pixels of handle face and "
                           << Count(slider, kSpan) << " of span";

  // A click into the start-seconds field selects its digits.
  const auto fieldBefore = Pixels(x, window, kFieldX, kFieldY, kFieldW, kFieldH);
  ASSERT_TRUE(XDoTool(*xdotool, screen.Name(),
                      {"mousemove", "--sync", "--window", std::to_string(window), std::to_string(kFieldX + kFieldW / 2),
                       std::to_string(kFieldY + kFieldH / 2), "click", "1"},
                      home.File("xdotool-click.txt")))
      << "xdotool could not click";
  const bool selected = Eventually(
      [&] { return Count(Pixels(x, window, kFieldX, kFieldY, kFieldW, kFieldH), kSpan) > 20; }, std::chrono::seconds(60));
  if (!selected) SaveWindow(x, window, "clicked");
  ASSERT_TRUE(selected) << "the click did not select the field";
  const auto cellBefore = Pixels(x, window, kCellX, kCellY, kCellW, kCellH);

  // "1" and "0" from the keyboard: the field shows 10, white on its own
  // colour, and the row's start cell follows.
  ASSERT_TRUE(XDoTool(*xdotool, screen.Name(), {"type", "--delay", "50", "10"}, home.File("xdotool-type.txt")))
      << "xdotool could not type";
  const bool typed = Eventually(
      [&] {
        const auto field = Pixels(x, window, kFieldX, kFieldY, kFieldW, kFieldH);
        return Count(field, kSpan) == 0 && Count(field, kWhite) > 5 && field != fieldBefore &&
               Pixels(x, window, kCellX, kCellY, kCellW, kCellH) != cellBefore;
      },
      std::chrono::seconds(60));
  SaveWindow(x, window, "typed");
  EXPECT_TRUE(typed) << "the typed digits did not show in the field and the row";
  EXPECT_FALSE(zennard.Wait(std::chrono::milliseconds(1)).has_value()) << "the program ended";
  XCloseDisplay(x);
}

}  // namespace
