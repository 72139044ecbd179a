// Quorvix's job list on an X desktop with a window manager, worked by hand
// through XTest and xdotool: a file added through the Add button and the
// program's own file chooser, a rest on its cut path that shows the whole
// path in a tip, a header divider dragged wider, and a double click on it
// that fits the column to the path.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/main_window_layout.h"
#include "tests/support/case_names.h"
#include "tests/support/desktop_start.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/x_desktop.h"
#include "tests/support/x_list_header.h"
#include "tests/support/x_window_search.h"

namespace {

using mainwindow::kAdd;
using mainwindow::kJobList;

// The list's columns as they start, left to right: check box, video file,
// start time.
constexpr int kCheckWidth = 25;
constexpr int kSourceWidth = 125;
constexpr int kStartWidth = 65;
// The colour of the header's dividers, the converter's own.
constexpr unsigned long kDivider = 0xD3D9E1;
// Rows of the header band that are read: inside it whatever the font.
constexpr int kHeaderTop = kJobList.top + 1;
constexpr int kHeaderRows = 16;
// Where the pointer takes the header's dividers.
constexpr int kHeaderMiddle = kJobList.top + 10;

class JobListOnADesktop : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!StartDesktop(screen_, GetParam(), "1280x800x24")) return;
    // A clip alone in the folder the program starts in, where its file
    // chooser opens.
    ASSERT_FALSE(
        MakeMediaClip(media_.Path(), "harbour-evening-with-friends.avi", ClipKind::kVideoAudio, 2.0, 160, 120).empty());
    std::filesystem::create_directories(home_.Path() / "config/velk/Software/Velk Video Converter");
    home_.Write("config/velk/Software/Velk Video Converter/General.conf", "IfFirstRun=1\n");
    quorvix_ = std::make_unique<SpawnedProgram>(ProgramBesideTests("Quorvix"), std::vector<std::string>{},
                                                DesktopVariables(screen_, home_), home_.File("errors.txt"),
                                                media_.Path());
    ASSERT_TRUE(quorvix_->Started());

    x = XOpenDisplay(screen_.Name().c_str());
    ASSERT_NE(x, nullptr);
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
    ASSERT_TRUE(WaitForX([&] {
      main = FindViewableWindow(x, DefaultRootWindow(x), [](const std::string& name) { return name == "Velk Video Converter"; });
      return main != 0;
    }));
    ASSERT_TRUE(WaitForX([&] {
      const auto strip = WindowPixels(x, main, 150, 8, 500, 20);
      return !strip.empty() && SameShare(strip, std::vector<unsigned long>(strip.size(), strip[0])) < 0.9;
    })) << "the window was never painted";
  }
  void TearDown() override {
    if (x) XCloseDisplay(x);
  }
  bool Xdotool(const std::vector<std::string>& arguments) {
    return RunXdotool(screen_.Name(), arguments) == std::optional<int>(0);
  }
  PixelBand Header() { return ReadBand(x, main, kJobList.left, kHeaderTop, kJobList.Width(), kHeaderRows); }
  PixelBand SettledHeader() { return SettledBand(x, main, kJobList.left, kHeaderTop, kJobList.Width(), kHeaderRows); }
  // How far the start-time header cell stands right of where `before` had it.
  static BandShift StartCellShift(const PixelBand& before, const PixelBand& after) {
    return BestShift(before, after, kCheckWidth + kSourceWidth + 2, kCheckWidth + kSourceWidth + kStartWidth - 2);
  }

  ::Display* x = nullptr;
  ::Window main = 0;

 private:
  TempFolder media_;
  TempFolder home_;
  XvfbServer screen_;
  std::unique_ptr<SpawnedProgram> quorvix_;
};

TEST_P(JobListOnADesktop, TheVideoFileColumnShowsItsPathInATipAndIsDraggedAndFittedFromItsDivider) {
  // Add: the chooser opens in the clip's folder, ".." first and the clip
  // below it; a click on the list, Down and Enter pick the clip.
  ClickAt(x, main, (kAdd.left + kAdd.right) / 2, (kAdd.top + kAdd.bottom) / 2);
  ::Window chooser = 0;
  ASSERT_TRUE(WaitForX([&] { return (chooser = FindViewableBySize(x, 480, 360)) != 0; })) << "no file chooser";
  ClickAt(x, chooser, 100, 62);
  ASSERT_TRUE(WaitForX([&] { return HasKeyboard(x, chooser); })) << "the chooser never got the keyboard";
  PressKey(x, XK_Down);
  PressKey(x, XK_Return);
  ASSERT_TRUE(WaitForX([&] { return !Shows(x, chooser); })) << "the chooser stayed";
  // The list shows the job: the header's dividers stand at the right
  // edges of the first two columns, where the fading picture was.
  ASSERT_TRUE(WaitForX([&] {
    const PixelBand band = Header();
    if (band.Empty()) return false;
    for (const int edge : {kCheckWidth, kCheckWidth + kSourceWidth})
      for (const int y : {5, 10})
        if (band.At(edge - 1, y) != kDivider) return false;
    return true;
  })) << "no job list";
  const PixelBand start = SettledHeader();
  ASSERT_FALSE(start.Empty());

  // The path is cut in 125 pixels: resting on it shows a tip wider than
  // the column, the whole path.
  const std::vector<::Window> beforeTip = ViewableWindows(x);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(main), std::to_string(kJobList.left + kCheckWidth + 60),
                       std::to_string(kJobList.top + 30)}));
  ::Window tip = 0;
  EXPECT_TRUE(WaitForX([&] { return (tip = FindNewPopup(x, beforeTip)) != 0; })) << "no tip over the cut path";
  if (const auto tipPlace = tip ? PlaceOf(x, tip) : std::nullopt) {
    EXPECT_GT(tipPlace->width, kSourceWidth);
  }

  // The divider dragged 80 pixels to the right: the columns right of it
  // follow by as much.
  const int divider = kJobList.left + kCheckWidth + kSourceWidth;
  ASSERT_TRUE(Xdotool(DragWords(main, divider, kHeaderMiddle, 80)));
  if (tip) {
    EXPECT_TRUE(WaitForX([&] { return !Shows(x, tip); })) << "the tip stayed through the drag";
  }
  const BandShift dragged = StartCellShift(start, SettledHeader());
  EXPECT_EQ(dragged.by, 80) << "matched " << dragged.share;
  EXPECT_GT(dragged.share, 0.97);

  // A double click on the divider where it now stands fits the column to
  // the whole path, wider still.
  ASSERT_TRUE(Xdotool(DoubleClickWords(main, divider + 80, kHeaderMiddle)));
  BandShift fitted;
  EXPECT_TRUE(WaitForX([&] {
    fitted = StartCellShift(start, Header());
    return fitted.by > 80 && fitted.share > 0.97;
  })) << "the start-time cell stands " << fitted.by << " pixels right of where it began (matched " << fitted.share
      << ")";
}

INSTANTIATE_TEST_SUITE_P(Managers, JobListOnADesktop, ::testing::Values("openbox", "metacity"), testsupport::NameFromText);

}  // namespace
