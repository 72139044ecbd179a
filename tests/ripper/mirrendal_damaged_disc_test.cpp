// The ripper's main window on damaged copies of the DVD fixture, as a user's
// scratched disc or bad copy: a damaged video manager is said to be no DVD
// source and the window stays; a damaged title set leaves its title out;
// a rip through a damaged VOB ends by itself, and a title that fails
// leaves no file under its name.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include "ripper/rip_time.h"
#include "tests/support/damaged_media.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoDvdSource = "Tip:Don't find a valid DVD source when open DVD directory";

// The regular files below `folder`, by name relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

class MirrendalDamagedDiscTest : public MirrendalDlgTest {
 protected:
  // A fresh copy of the fixture, made ready to be damaged.
  fs::path FreshCopy() {
    std::error_code ignored;
    fs::remove_all(copy_.Path() / "disc", ignored);
    const fs::path copy = copy_.Path() / "disc";
    EXPECT_TRUE(dvd_fixture::CopyWithLinkedVobs(copy));
    return copy;
  }
  // Opens `folder` through Open source; true once its title list is built.
  bool OpenThroughTheWindow(const fs::path& folder) {
    choosers.folder = folder.string();
    Click(kOpenSourceId);
    return PumpUntil([&] { return boxes->Saw(kNoDvdSource) || (Logic().ListBuilt() && Logic().State().discReady.load() == 1); },
                     std::chrono::seconds(120)) &&
           !boxes->Saw(kNoDvdSource);
  }
  std::vector<int> ListedTitles() {
    std::vector<int> titles;
    for (int row = 0; row < Logic().RowCount(); ++row) titles.push_back(Logic().Row(row).dvdTitle);
    return titles;
  }

  TempFolder copy_;
};

TEST_F(MirrendalDamagedDiscTest, ADamagedVideoManagerIsSaidToBeNoDvdSourceAndTheWindowStays) {
  struct Case {
    const char* what;
    DvdFileDamage damage;
    unsigned seed;
  } cases[] = {
      {"cut to half", DvdFileDamage::kCutToHalf, 1},
      {"flipped bits (169)", DvdFileDamage::kFlippedBits, 169},
      {"its table past its end", DvdFileDamage::kTablePastEnd, 1},
  };
  OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = FreshCopy();
    ASSERT_TRUE(DamageDvdFile(copy, "VIDEO_TS.IFO", c.damage, c.seed));
    ASSERT_TRUE(DamageDvdFile(copy, "VIDEO_TS.BUP", DvdFileDamage::kRemoved));
    boxes->seen.clear();
    EXPECT_FALSE(OpenThroughTheWindow(copy));
    EXPECT_TRUE(boxes->Saw(kNoDvdSource));
    EXPECT_EQ(window->TitleList().RowCount(), 0);
    EXPECT_TRUE(win::IsWindowVisible(window->Handle()));
  }
  // The window goes on with a good disc.
  OpenFixture();
  EXPECT_EQ(window->TitleList().RowCount(), 2);
}

TEST_F(MirrendalDamagedDiscTest, ADamagedTitleSetLeavesItsTitleOutOfTheList) {
  OpenWindow();
  const fs::path copy = FreshCopy();
  ASSERT_TRUE(DamageDvdFile(copy, "VTS_02_0.IFO", DvdFileDamage::kCutToOneSector));
  ASSERT_TRUE(DamageDvdFile(copy, "VTS_02_0.BUP", DvdFileDamage::kRemoved));
  ASSERT_TRUE(OpenThroughTheWindow(copy));
  EXPECT_EQ(ListedTitles(), std::vector<int>{dvd_fixture::kMainTitle});
}

TEST_F(MirrendalDamagedDiscTest, ARipThroughADamagedVobEndsAndAFailedTitleLeavesNoFile) {
  struct Case {
    const char* what;
    bool cut;  // else the flip
    int to;    // the range's end, in seconds
  } cases[] = {
      // A VOBU that claims to run on for 256 Mi sectors, 20 s in.
      {"a flipped VOBU end address", false, 30},
      // The title's sectors end about 40 s in.
      {"the VOB cut short", true, 60},
  };
  OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = FreshCopy();
    if (c.cut) {
      const fs::path vob = copy / "VIDEO_TS" / "VTS_02_1.VOB";
      const fs::path whole = fs::read_symlink(vob);
      fs::remove(vob);
      fs::copy_file(whole, vob);
      fs::resize_file(vob, 1280 * 2048);
    } else {
      ASSERT_TRUE(DamageDvdFile(copy, "VTS_02_1.VOB", DvdFileDamage::kFlippedVobuEnd, 40));
    }
    ASSERT_TRUE(OpenThroughTheWindow(copy));
    const int row = RowOfTitle(dvd_fixture::kSoundTitle);
    ASSERT_GE(row, 0);
    for (int r = 0; r < window->TitleList().RowCount(); ++r) window->TitleList().SetCheck(r, r == row);
    ASSERT_TRUE(Logic().SetRowRange(row, TimecodeFromSeconds(1), TimecodeFromSeconds(c.to)));
    const fs::path folder = out.Path() / "disc";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    Click(kStartRipId);
    ASSERT_TRUE(PumpUntil([&] { return !Logic().QueueRunning(); })) << "the rip did not end";
    ASSERT_EQ(Logic().Results().size(), 1u);
    const RipTitleResult& result = Logic().Results()[0];
    if (c.cut) {
      EXPECT_EQ(window->TitleList().StatusText(row), "Failed");
      EXPECT_EQ(result.outcome, RipOutcome::kFailed);
      EXPECT_NE(result.reason.find("The DVD reported an error"), std::string::npos) << result.reason;
      EXPECT_EQ(result.outputPath, "");
      EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{}) << "what was ripped is removed";
    } else {
      // Whatever the navigator makes of it, a file that is there plays.
      EXPECT_NE(window->TitleList().StatusText(row), "-");
      if (result.outcome == RipOutcome::kComplete) {
        EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{"Title02.mp4"});
        EXPECT_TRUE(Plays(result.outputPath)) << result.outputPath;
      } else {
        EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{});
      }
    }
    // The buttons are back for the next rip.
    EXPECT_TRUE(window->ControlShown(kStartRipId));
  }
}

}  // namespace
