/*
 * Runs a program on its own Xvfb desktop with a written settings file, waits until its main window
 * is painted, optionally drags it near the screen's right edge, opens the settings panel and
 * checks where the window manager leaves both windows. It then clicks the close button and expects
 * exit code 0. Window queries go through this test's own X connection, while xdotool performs the
 * drag and the final click as pointer input. stillRuns polls the child and keeps its exit code in
 * ended for the last check.
 */
#include "tests/support/docked_panel_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/support/desktop_start.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>

#include "tests/support/x_desktop.h"
#include "tests/support/x_window_search.h"

namespace desktop_panel {
namespace {

bool Overlap(const XPlace& a, const XPlace& b) {
  // Rectangles overlap when each starts before the other ends on both axes; edges that only touch
  // do not count.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// An area in the window's own pixels, moved by the window's screen position; the size is the
// area's.
XPlace OnScreen(const XPlace& window, const Area& area) {
  return {window.x + area.x, window.y + area.y, area.width, area.height};
}

std::string Text(const XPlace& p) {
  std::ostringstream text;
  text << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height;
  return text.str();
}

}  // namespace

void OpenThePanelThenClose(const Program& program, const Desktop& desktop) {
  XvfbServer screen;
  const std::string size = std::to_string(desktop.width) + "x" + std::to_string(desktop.height) + "x24";
  if (!StartDesktop(screen, desktop.manager, size)) return;
  TempFolder home;
  std::filesystem::create_directories((home.Path() / "config" / program.settingsFile).parent_path());
  home.Write("config/" + program.settingsFile, program.settingsText);
  SpawnedProgram running(program.binary, {}, DesktopVariables(screen, home), home.File("errors.txt"));
  ASSERT_TRUE(running.Started());
  std::optional<int> ended;
  const auto stillRuns = [&] {
    // Once the program has ended, ended keeps its code and Wait is not called again.
    if (!ended) ended = running.Wait(std::chrono::milliseconds(1));
    return !ended.has_value();
  };

  ::Display* x = XOpenDisplay(screen.Name().c_str());
  ASSERT_NE(x, nullptr);
  struct Closer {
    ::Display* x;
    // The connection is closed on every return, including a failed ASSERT.
    ~Closer() { XCloseDisplay(x); }
  } closer{x};
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
  ::Window main = 0;
  ASSERT_TRUE(WaitForX([&] {
    main = FindViewableWindow(x, DefaultRootWindow(x),
                              [&](const std::string& name) { return name == program.windowName; });
    // The wait also ends when the program exits, so an early exit fails at the next assert instead
    // of waiting out the time limit.
    return main != 0 || !stillRuns();
  }));
  ASSERT_NE(main, 0u) << "no window named \"" << program.windowName << "\"";
  // Painted, so it takes clicks: its top strip is not one colour any more.
  ASSERT_TRUE(WaitForX([&] {
    const auto strip = WindowPixels(x, main, 0, 0, program.windowWidth, 30);
    return !strip.empty() && SameShare(strip, std::vector<unsigned long>(strip.size(), strip[0])) < 0.9;
  }));

  if (program.dragArea.width > 0) {
    const auto start = PlaceOf(x, main);
    ASSERT_TRUE(start.has_value());
    // Up to 10 px short of the right edge, the window itself on the screen.
    const int by = desktop.width - 10 - (start->x + program.windowWidth);
    ASSERT_GT(by, 0);
    const int fromX = start->x + program.dragArea.x + program.dragArea.width / 2;
    const int fromY = start->y + program.dragArea.y + program.dragArea.height / 2;
    std::vector<std::string> hand = {"mousemove", std::to_string(fromX), std::to_string(fromY), "sleep", "0.2",
                                     "mousedown", "1"};
    constexpr int kSteps = 8;
    // Eight moves 0.1 s apart, each a further eighth of the way: with by 370, the first move goes
    // 46 px.
    for (int step = 1; step <= kSteps; ++step) {
      for (const std::string& word : {std::string("sleep"), std::string("0.1"), std::string("mousemove"),
                                      std::to_string(fromX + by * step / kSteps), std::to_string(fromY)})
        hand.push_back(word);
    }
    for (const char* word : {"sleep", "0.2", "mouseup", "1"}) hand.push_back(word);
    ASSERT_EQ(RunXdotool(screen.Name(), hand), std::optional<int>(0));
    ASSERT_TRUE(WaitForX([&] {
      const auto now = PlaceOf(x, main);
      // Half the distance is enough to count the drag as done.
      return now && now->x >= start->x + by / 2;
    })) << "the window was not dragged";
  }

  const Area& button = program.settingsButton;
  // Clicks the middle of the settings button, given in the window's own coordinates.
  ClickAt(x, main, button.x + button.width / 2, button.y + button.height / 2);
  ::Window panel = 0;
  ASSERT_TRUE(WaitForX([&] {
    for (::Window w : ViewableWindows(x)) {
      const auto place = PlaceOf(x, w);
      // A panel is a viewable window other than the main one, exactly the panel's width, with a
      // WmState that is not negative; the last match listed wins.
      if (w != main && place && place->width == program.panelWidth && WmState(x, w) >= 0) panel = w;
    }
    return panel != 0;
  })) << "no settings panel showed";

  // Where both stand once the window manager had its say: on the screen,
  // docked flush where they fit side by side, and the caption buttons clear.
  const bool bothFit = program.windowWidth + program.panelWidth <= desktop.width;
  XPlace mainPlace, panelPlace;
  // The check repeats until every condition holds; mainPlace and panelPlace keep the last
  // positions read for the failure message.
  const bool placed = WaitForX([&] {
    const auto m = PlaceOf(x, main);
    const auto p = PlaceOf(x, panel);
    if (!m || !p) return false;
    mainPlace = *m;
    panelPlace = *p;
    const XPlace desk{0, 0, desktop.width, desktop.height};
    const auto within = [&](const XPlace& w) {
      // desk starts at 0, 0, so its width and height serve as its right and bottom edges.
      return w.x >= desk.x && w.y >= desk.y && w.x + w.width <= desk.width && w.y + w.height <= desk.height;
    };
    const bool flush = p->x == m->x + m->width && p->y == m->y;
    return within(*m) && within(*p) && (flush || !bothFit) &&
           !Overlap(*p, OnScreen(*m, program.closeButton)) && !Overlap(*p, OnScreen(*m, program.minimizeButton));
  });
  EXPECT_TRUE(placed) << "main window at " << Text(mainPlace) << ", panel at " << Text(panelPlace) << " on a "
                      << desktop.width << " x " << desktop.height << " screen";

  // The close button where the screen shows it: the program ends.
  const XPlace close = OnScreen(mainPlace, program.closeButton);
  ASSERT_EQ(RunXdotool(screen.Name(), {"mousemove", std::to_string(close.x + close.width / 2),
                                       std::to_string(close.y + close.height / 2), "click", "1"}),
            std::optional<int>(0));
  EXPECT_TRUE(WaitForX([&] { return !stillRuns(); })) << "the close button did not close the program";
  // Ending is not enough: the program must also exit with code 0.
  EXPECT_EQ(ended, std::optional<int>(0));
}

// Lets gtest print a desktop parameter as, for example, "openbox on 1280 x 800".
void PrintTo(const Desktop& desktop, std::ostream* out) {
  *out << desktop.manager << " on " << desktop.width << " x " << desktop.height;
}

}  // namespace desktop_panel
