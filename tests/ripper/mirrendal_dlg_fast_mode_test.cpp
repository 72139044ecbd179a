// The ripper's window with the fast start switched off ("FastMode" 0) on
// the DVD fixture: the disc opens in plain playback, and the list, Play and
// the rip work as they do after the fast start.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include "ripper/rip_time.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

class MirrendalFastModeOffTest : public MirrendalDlgTest {
 protected:
  void SetUp() override {
    MirrendalDlgTest::SetUp();
    startUp.rip.needFast = false;
  }
  // Ticks only the row of `title` with clicks on the check boxes.
  void TickOnly(int title) {
    TitleListView& list = window->TitleList();
    const int row = RowOfTitle(title);
    ASSERT_GE(row, 0) << "title " << title << " is not listed";
    for (int r = 0; r < list.RowCount(); ++r) {
      if (list.IsRowChecked(r) == (r == row)) continue;
      const win::Rect cell = list.GetItemRect(r);
      ClickScreen(win::ClientToScreen(list.Handle(), {list.CheckBoxRect(r).left + 2, (cell.top + cell.bottom) / 2}));
      Pump();
    }
    for (int r = 0; r < list.RowCount(); ++r) ASSERT_EQ(list.IsRowChecked(r), r == row) << "row " << r;
  }
};

TEST_F(MirrendalFastModeOffTest, TheListShowsTheDiscsTitlesAndPlayPlaysTheRow) {
  OpenWindow();
  OpenFixture();
  // Nothing ran fast.
  EXPECT_EQ(Logic().ModeFlags(), DECODER_CONTROL::kModePlay);
  EXPECT_EQ(Logic().Engine().fastForward.load(), 0);
  ASSERT_EQ(window->TitleList().RowCount(), 2);
  EXPECT_EQ(window->TitleList().GetItemText(0, 1), "Title_001.mp4");
  EXPECT_EQ(window->TitleList().GetItemText(1, 1), "Title_002.mp4");
  EXPECT_TRUE(window->TitleList().IsRowChecked(0));
  EXPECT_TRUE(window->ControlShown(kTitleListId));
  EXPECT_FALSE(window->ControlShown(kStartupFadeId));
  EXPECT_EQ(win::GetWindowRectInParent(window->Item(kVideoHostId)), kSmallPreview);
  EXPECT_EQ(window->ControlText(kStateTextId), "[Stop]");
  EXPECT_TRUE(window->ControlShown(kPlayId));
  EXPECT_FALSE(window->ControlShown(kPauseId));
  win::RouteMouseMove({700, 20});
  Pump();
  EXPECT_EQ(window->SkinButtonOf(kPauseRipId).ShownFace(), CxSkinButton::Face::kNormal);
  Shoot("fast-mode-off-titles");

  // Play reopens the disc, which rests at its menu, and plays the row.
  Click(kPlayId);
  ASSERT_TRUE(PumpUntil([&] {
    CDvdMpcCore* core = Logic().Core();
    return core && core->State() == CDvdMpcCore::kStatePlaying && core->Domain() == kDvdDomainTitle &&
           core->CurrentTitle() == dvd_fixture::kMainTitle && window->TitleList().StatusText(0) == "Play";
  })) << "the row's title does not play";
  EXPECT_TRUE(window->ControlShown(kPauseId));
  ASSERT_TRUE(PumpUntil([&] { return window->ControlText(kStateTextId) == "[Play]"; }));
}

TEST_F(MirrendalFastModeOffTest, ATickedTitleRipsWhole) {
  startUp.rip.profile = 0;  // iPod Video MPEG-4 320x240: the quickest to encode
  OpenWindow();
  OpenFixture();
  TickOnly(dvd_fixture::kSoundTitle);
  const int row = RowOfTitle(dvd_fixture::kSoundTitle);
  Click(kStartRipId);
  ASSERT_TRUE(Logic().QueueRunning());
  ASSERT_TRUE(PumpUntil([&] { return Logic().Ripping(); })) << "the rip did not start";
  // The listed range: the whole title.
  EXPECT_EQ(Logic().State().rippedTitle.load(), dvd_fixture::kSoundTitle);
  EXPECT_EQ(Logic().State().ripStart.load(), 1);
  EXPECT_EQ(Logic().State().ripEnd.load(), 189);
  ASSERT_TRUE(PumpUntil([&] { return !Logic().QueueRunning(); })) << "the queue did not end";
  EXPECT_EQ(window->TitleList().StatusText(row), "Complete");
  ASSERT_EQ(Logic().Results().size(), 1u);
  const RipTitleResult& result = Logic().Results()[0];
  EXPECT_EQ(result.outcome, RipOutcome::kComplete) << result.reason;
  EXPECT_NEAR(DurationOf(result.outputPath), 188.0, 1.5);
  EXPECT_TRUE(boxes->Saw("Finish 100% converting !"));
  EXPECT_NE(window->ControlText(kStateTextId), "[Converting]");
}

}  // namespace
