// Zennard's title list on an X desktop with a window manager, worked by hand
// through xdotool: once the disc it is given is listed, a rest on a cut
// title name shows the whole name in a tip, a double click on the title
// column's divider fits the column to the names, and a drag of the divider
// widens it further.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/drawing/color.h"
#include "ripper/mirrendal_dlg_layout.h"
#include "tests/support/case_names.h"
#include "tests/support/desktop_start.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>

#include "tests/support/x_desktop.h"
#include "tests/support/x_list_header.h"
#include "tests/support/x_window_search.h"

namespace {

using ripwindow::kTitleList;

// The list's first columns as they start: check box, title, chapters.
constexpr int kCheckWidth = 25;
constexpr int kTitleWidth = 55;
constexpr int kChaptersWidth = 60;
// The right edge of each plain header cell, as the screen shows it.
constexpr unsigned long kDivider = 0xA0A0A0;
// Rows of the header band that are read: inside it whatever the font.
constexpr int kHeaderTop = kTitleList.top + 1;
constexpr int kHeaderRows = 16;
constexpr int kHeaderMiddle = kTitleList.top + 10;

class TitleListOnADesktop : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!StartDesktop(screen_, GetParam(), "1280x800x24")) return;
    const std::filesystem::path disc = dvd_fixture::Folder();
    ASSERT_FALSE(disc.empty());
    zennard_ = std::make_unique<SpawnedProgram>(ProgramBesideTests("Zennard"), std::vector<std::string>{disc.string()},
                                                DesktopVariables(screen_, home_), home_.File("errors.txt"));
    ASSERT_TRUE(zennard_->Started());

    x = XOpenDisplay(screen_.Name().c_str());
    ASSERT_NE(x, nullptr);
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // windows may come and go meanwhile
    ASSERT_TRUE(WaitForX([&] {
      main = FindViewableWindow(x, DefaultRootWindow(x), [](const std::string& name) { return name == "Velk DVD Ripper"; });
      return main != 0;
    })) << "no window named \"Velk DVD Ripper\"";
  }
  void TearDown() override {
    if (x) XCloseDisplay(x);
  }
  bool Xdotool(const std::vector<std::string>& arguments) {
    return RunXdotool(screen_.Name(), arguments) == std::optional<int>(0);
  }
  PixelBand Header() { return ReadBand(x, main, kTitleList.left, kHeaderTop, kTitleList.Width(), kHeaderRows); }
  // How far the chapters header cell stands right of where `before` had it.
  static BandShift ChaptersCellShift(const PixelBand& before, const PixelBand& after) {
    return BestShift(before, after, kCheckWidth + kTitleWidth + 2, kCheckWidth + kTitleWidth + kChaptersWidth - 2);
  }

  ::Display* x = nullptr;
  ::Window main = 0;

 private:
  TempFolder home_;
  XvfbServer screen_;
  std::unique_ptr<SpawnedProgram> zennard_;
};

TEST_P(TitleListOnADesktop, TheTitleColumnShowsItsNameInATipAndIsFittedAndDraggedFromItsDivider) {
  // The disc runs fast to its main title, then the list shows: the header's
  // cells end where the first two columns end.
  ASSERT_TRUE(WaitForX([&] {
    const PixelBand band = Header();
    if (band.Empty()) return false;
    for (const int edge : {kCheckWidth, kCheckWidth + kTitleWidth})
      for (const int y : {5, 10})
        if (band.At(edge - 1, y) != kDivider) return false;
    return true;
  })) << "the title list never showed";
  const PixelBand start = SettledBand(x, main, kTitleList.left, kHeaderTop, kTitleList.Width(), kHeaderRows);
  ASSERT_FALSE(start.Empty());

  // "Title_001.mp4" is cut in 55 pixels: resting on it shows a tip wider
  // than the column.
  const std::vector<::Window> beforeTip = ViewableWindows(x);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(main),
                       std::to_string(kTitleList.left + kCheckWidth + kTitleWidth / 2), std::to_string(kTitleList.top + 30)}));
  ::Window tip = 0;
  EXPECT_TRUE(WaitForX([&] { return (tip = FindNewPopup(x, beforeTip)) != 0; })) << "no tip over the cut name";
  if (const auto tipPlace = tip ? PlaceOf(x, tip) : std::nullopt) {
    EXPECT_GT(tipPlace->width, kTitleWidth);
  }

  // A double click on the divider fits the column to the names: the
  // columns right of it move right.
  const int divider = kTitleList.left + kCheckWidth + kTitleWidth;
  ASSERT_TRUE(Xdotool(DoubleClickWords(main, divider, kHeaderMiddle)));
  BandShift fitted;
  ASSERT_TRUE(WaitForX([&] {
    fitted = ChaptersCellShift(start, Header());
    return fitted.by > 0 && fitted.share > 0.97;
  })) << "the chapters cell stands " << fitted.by << " pixels right of where it began (matched " << fitted.share << ")";
  if (tip) {
    EXPECT_TRUE(WaitForX([&] { return !Shows(x, tip); })) << "the tip stayed through the clicks";
  }

  // Dragged 40 pixels further from where the divider now stands.
  const PixelBand fittedBand = SettledBand(x, main, kTitleList.left, kHeaderTop, kTitleList.Width(), kHeaderRows);
  fitted = ChaptersCellShift(start, fittedBand);
  ASSERT_TRUE(Xdotool(DragWords(main, divider + fitted.by, kHeaderMiddle, 40)));
  BandShift dragged;
  EXPECT_TRUE(WaitForX([&] {
    dragged = ChaptersCellShift(start, Header());
    return dragged.by == fitted.by + 40 && dragged.share > 0.97;
  })) << "the chapters cell stands " << dragged.by << " pixels right of where it began, not " << fitted.by + 40
      << " (matched " << dragged.share << ")";
}

INSTANTIATE_TEST_SUITE_P(Managers, TitleListOnADesktop, ::testing::Values("openbox", "metacity"),
                         testsupport::NameFromText);

}  // namespace
