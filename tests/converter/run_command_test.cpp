// The program the run command starts: on a real display it maps its shaped
// main window under the product's name; without one it says so and fails.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/desktop_start.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "tests/support/x_window_search.h"

namespace {

// A viewable window whose name starts with the prefix.
::Window FindViewable(::Display* x, ::Window under, const std::string& prefix) {
  return FindViewableWindow(x, under, [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

TEST(RunCommand, MapsItsShapedMainWindowUnderTheProductsName) {
  const auto xvfb = FindXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  XvfbServer screen;
  std::string error;
  ASSERT_TRUE(screen.Start(*xvfb, error, "1024x768x24")) << error;
  TempFolder home;
  ASSERT_TRUE(std::filesystem::exists(ProgramBesideTests("Quorvix")));
  SpawnedProgram quorvix(ProgramBesideTests("Quorvix"), {}, DesktopVariables(screen, home), home.File("errors.txt"));
  ASSERT_TRUE(quorvix.Started());

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
  const auto start = std::chrono::steady_clock::now();
  ::Window window = 0;
  // A loaded machine starts programs late; the limit only ends a test that would hang.
  while (!window && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
    window = FindViewable(x, DefaultRootWindow(x), "Velk Video Converter");
    if (!window) {
      ASSERT_FALSE(quorvix.Wait(std::chrono::milliseconds(50)).has_value()) << "the program ended early";
    }
  }
  ASSERT_NE(window, 0u) << "no mapped window named \"Velk Video Converter...\"";

  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
  EXPECT_EQ(attributes.width, 800);
  EXPECT_EQ(attributes.height, 530);
  // Cut to the background's rounded outline: many rectangles, not one.
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(x, window, ShapeBounding, &count, &ordering);
  if (rectangles) XFree(rectangles);
  EXPECT_GT(count, 4);
  // The task bar's icon.
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(x, "_NET_WM_ICON", False);
  XGetWindowProperty(x, window, icon, 0, 2, False, AnyPropertyType, &type, &format, &items, &after, &data);
  ASSERT_EQ(items, 2u) << "no icon";
  EXPECT_EQ(reinterpret_cast<unsigned long*>(data)[0], 32u);
  XFree(data);
  XCloseDisplay(x);
}

TEST(RunCommand, WithoutADisplaySaysSoAndFails) {
  TempFolder home;
  SpawnedProgram quorvix(ProgramBesideTests("Quorvix"), {}, {"XDG_CONFIG_HOME=" + home.File("config")},
                         home.File("errors.txt"));
  ASSERT_TRUE(quorvix.Started());
  const auto status = quorvix.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  FILE* file = std::fopen(home.File("errors.txt").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[512] = {};
  std::fgets(line, sizeof line, file);
  std::fclose(file);
  EXPECT_NE(std::string(line).find("display"), std::string::npos) << line;
}

}  // namespace
