// The ripper's main window on a disc that the drive refuses for its region:
// the user opens it through Open source, is told once, may cancel the
// region chooser, and is left with a stopped disc and the Play button, not
// with a list built from titles that never played. The drive is a fake;
// the disc is a copy of the fixture made for region 1, in a region 2 drive.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include "ripper/dvd_event_texts.h"
#include "ripper/region_dlg.h"
#include "tests/platform/devices/fake_dvd_drive.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

constexpr unsigned kRegion1 = 0x01;

class MirrendalRegionTest : public MirrendalDlgTest {
 protected:
  void SetUp() override {
    MirrendalDlgTest::SetUp();
    // Without the fast start the list is built by playing each title.
    startUp.rip.needFast = false;
    boxes->onDialog = [this](app::Wnd* wnd) {
      auto* chooser = dynamic_cast<CRegionDlg*>(wnd);
      if (!chooser) return false;
      // Counted once however many looks its Cancel takes to end it.
      if (chooser->Handle() != lastChooser) ++choosersShown;
      lastChooser = chooser->Handle();
      ClickScreen(Centre(chooser->Item(app::IDCANCEL)));
      return true;
    };
  }
  void TearDown() override {
    MirrendalDlgTest::TearDown();
    EXPECT_EQ(drive->open, 0) << "the drive is closed again";
  }
  // The window with the fake drive holding `disc`, as the program wires it.
  void OpenWindowOnDrive() {
    RipDialogServices services = TolmireRipServices(writers, messages);
    services.core.drives = [this] {
      return std::vector<devices::OpticalDrive>{{"/dev/sr0", {"/dev/dvd"}, true, "MOVIE", disc.string()}};
    };
    services.core.openDrive = FakeDvdDriveOpener(drive);
    window = std::make_unique<CmirrendalDlg>(std::move(services), startUp, &choosers);
    window->SetCompanions(companions);
    ASSERT_TRUE(window->CreateModeless());
    win::ShowWindow(window->Handle(), win::SW_SHOW);
    Pump();
  }
  // A copy of the fixture made for region 1 in the drive, opened through
  // Open source.
  void OpenRefusedDisc() {
    disc = discs.Path() / "region-1";
    ASSERT_TRUE(dvd_fixture::CopyForRegions(disc, kRegion1));
    OpenWindowOnDrive();
    choosers.folder = disc.string();
    Click(kOpenSourceId);
  }
  int RegionMessages() const {
    int count = 0;
    for (const FakeMessagePort::Shown& shown : messages.shown)
      if (shown.caption == kDvdErrorCaption && shown.text == DvdErrorText(DVD_ERROR_InvalidDiscRegion)) ++count;
    return count;
  }

  TempFolder discs;
  std::shared_ptr<FakeDvdDriveState> drive = std::make_shared<FakeDvdDriveState>();
  int choosersShown = 0;
  win::WindowHandle lastChooser = 0;
};

TEST_F(MirrendalRegionTest, ARefusedDiscIsToldOnceAndLeftStoppedWithPlayShown) {
  OpenRefusedDisc();

  // The disc is told refused, the chooser cancelled, and the list given up.
  ASSERT_TRUE(PumpUntil([&] {
    return RegionMessages() >= 1 && choosersShown >= 1 && Logic().Core() && Logic().ListBuilt() &&
           !Logic().ListBuilding() && Logic().Core()->State() == CDvdMpcCore::kStateStopped;
  }, std::chrono::seconds(120)))
      << "the region error was not shown, or the list never ended";
  // Whatever the graph still had to say has been said by now.
  PumpFor(std::chrono::milliseconds(500));

  EXPECT_EQ(RegionMessages(), 1) << "told once per opening";
  EXPECT_EQ(choosersShown, 1);
  EXPECT_TRUE(drive->sent.empty()) << "the drive keeps its region";
  CDvdMpcCore& core = *Logic().Core();
  EXPECT_EQ(core.State(), CDvdMpcCore::kStateStopped);
  EXPECT_TRUE(core.RegionRefused());
  EXPECT_FALSE(core.PlayTitle(dvd_fixture::kSoundTitle, 1)) << "a title of a refused disc does not play";
  EXPECT_EQ(core.State(), CDvdMpcCore::kStateStopped);
  EXPECT_EQ(window->TitleList().RowCount(), 0) << "no title played, so none is listed";
  EXPECT_TRUE(window->ControlShown(kPlayId));
  EXPECT_FALSE(window->ControlShown(kPauseId)) << "nothing plays";
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_EQ(RegionMessages(), 1) << "the refused title raised no second error";
  Shoot("region-refused");
}

// With the fast start on, the refused disc ends it: nothing is on its way to
// the main title, so Play is not ignored and asks the drive again.
TEST_F(MirrendalRegionTest, AfterARefusalInTheFastStartPlayAsksTheDriveAgain) {
  startUp.rip.needFast = true;
  OpenRefusedDisc();
  ASSERT_TRUE(PumpUntil([&] {
    return RegionMessages() >= 1 && choosersShown >= 1 && Logic().Core() &&
           Logic().Core()->State() == CDvdMpcCore::kStateStopped;
  }, std::chrono::seconds(120)))
      << "the region error was not shown, or the disc did not stop";
  PumpFor(std::chrono::milliseconds(500));
  ASSERT_EQ(RegionMessages(), 1);
  EXPECT_EQ(Logic().Engine().fastForward.load(), 0) << "the fast start ended with the refusal";

  Click(kPlayId);
  EXPECT_TRUE(PumpUntil([&] { return RegionMessages() >= 2 && choosersShown >= 2; }, std::chrono::seconds(120)))
      << "Play was ignored";
  EXPECT_TRUE(drive->sent.empty()) << "the drive keeps its region";
}

}  // namespace
