// The region change after a disc was refused for its region: the navigation
// core finds the disc's drive, the user picks a region in the region chooser
// with clicks and keys, the fake drive takes or refuses it, and the disc
// plays again from its start. No real drive is reached.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "companions/message_box_look.h"
#include "platform/app/control_messages.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/dvd_event_texts.h"
#include "ripper/region_dlg.h"
#include "ripper/ripper_skin.h"
#include "tests/ripper/dvd_core_fixture.h"
#include "tests/ripper/region_chooser_driver.h"
#include "tests/support/temp_folder.h"

namespace {

using region_chooser::Click;
using region_chooser::ClickAt;
using region_chooser::EndAnyModal;
using region_chooser::Key;
using region_chooser::Later;
using region_chooser::NoChooser;
using region_chooser::RipperSkin;
using region_chooser::Running;
using region_chooser::ShotPath;

// The error box, the stop, and the owner's error callback last, with no restart in between.
const Calls kErrorOnly = {"box:Error", "Stop", "owner:DvdError"};
// The error, then the disc started over on its first-play.
const Calls kErrorAndRestart = {"box:Error", "Stop",           "GraphPause", "SetOption(1,1)", "Stop",
                                "SetOption(1,0)", "Run", "owner:DvdError"};

class RegionChangeTest : public DvdCoreTest {
 public:
  // Two drives are listed: /dev/sr0, which also answers as /dev/dvd and holds the disc, and an
  // empty /dev/sr1. The disc's directory is /dev/sr0, so the core finds its drive. The test waits
  // for playback so the region error arrives while the disc plays.
  void SetUp() override {
    DvdCoreTest::SetUp();
    ripper::LoadSkinResources(RipperSkin());
    drives = {{"/dev/sr0", {"/dev/dvd"}, true, "MOVIE", ""}, {"/dev/sr1", {}, false, "", ""}};
    s->directory = L"/dev/sr0";
    Open();
    Reach(CDvdMpcCore::kStatePlaying);
  }
  // The skin is freed and the default message box look restored before the base fixture tears down
  // the core and the host.
  void TearDown() override {
    ripper::FreeSkinResources();
    InstallMessageBoxLook(MessageBoxLook{});
    DvdCoreTest::TearDown();
  }
  // The disc is refused for its region while it plays.
  void RegionError() {
    // Clearing the list makes each test count only the boxes shown for this error.
    messages.shown.clear();
    // The chooser opens from inside this delivery and runs modally. The action queued through
    // `later` runs in its loop, so by the time Pump returns the chooser has closed.
    Deliver(EC_DVD_ERROR, DVD_ERROR_InvalidDiscRegion);
    Pump();
  }
  // Posts one action that runs inside the chooser's modal loop. Any test that sets none leaves the
  // chooser waiting.
  Later later;
};

TEST_F(RegionChangeTest, TheChooserShowsTheDriveAndTheDiscAndPlaysTheDiscAgainOnceTheDriveTakesTheRegion) {
  std::vector<std::string> shown;
  std::vector<std::string> items;
  int offered = -1;
  // If no chooser is running, NoChooser fails the test and ends any modal dialog, so the test does
  // not hang.
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    for (int id : {CRegionDlg::kHeadingId, CRegionDlg::kDriveId, CRegionDlg::kRegionId, CRegionDlg::kChangesId,
                   CRegionDlg::kVendorId, CRegionDlg::kDiscId})
      shown.push_back(dialog->ItemText(id));
    for (int i = 0; i < dialog->NewRegion().GetCount(); ++i) items.push_back(dialog->NewRegion().GetItemText(i));
    offered = dialog->NewRegion().GetCurSel();
    EXPECT_NE(dialog->ItemText(CRegionDlg::kWarningId).find("only a few region changes"), std::string::npos);
    EXPECT_EQ(win::GetWindowRect(dialog->Handle()).Width(), CRegionDlg::kWidth);
    EXPECT_EQ(win::GetWindowRect(dialog->Handle()).Height(), CRegionDlg::kHeight);
    EXPECT_TRUE(win::SaveWindowPng(dialog->Handle(), ShotPath("region-chooser")));
    // OK keeps the offered entry, index 0, which is region 1.
    Click(dialog->Item(app::IDOK));
  });
  RegionError();
  // The region error's own text first, word for word.
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown[0].text,
            "This DVD-Video disc cannot be played, because it is not\nauthored to play in the current system "
            "region.\nThe region mismatch may be fixed by changing the\nsystem region (with DVDRgn.exe).");
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(shown, (std::vector<std::string>{"Change DVD Region:", "/dev/sr0", "2", "4", "4", "1"}));
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items.front(), "Region 1");
  EXPECT_EQ(items.back(), "Region 8");
  EXPECT_EQ(offered, 0) << "the disc's region is offered first";
  // Region 1: every region but the first is barred.
  EXPECT_EQ(drive->sent, std::vector<unsigned>{0xFE});
  EXPECT_EQ(drive->regionMask, 0xFE);
  EXPECT_EQ(drive->userChanges, 3);
  EXPECT_EQ(drive->open, 0) << "the drive is closed again";
  EXPECT_EQ(Log(), kErrorAndRestart);
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);
}

// Both ways of leaving the dialog run in one test. After each one the test waits for playback
// again, so the next error also arrives while the disc plays.
TEST_F(RegionChangeTest, CancelOrEscapeLeavesTheDriveAndPlaybackAlone) {
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "Cancel" : "Escape");
    bool ran = false;
    later.Then([&] {
      CRegionDlg* dialog = Running();
      if (!dialog) return NoChooser();
      ran = true;
      if (byButton) {
        Click(dialog->Item(app::IDCANCEL));
      } else {
        // The region list has the keys first: Escape still closes.
        EXPECT_EQ(win::GetFocus(), dialog->Item(CRegionDlg::kNewRegionId));
        Key(win::VK_ESCAPE);
      }
    });
    RegionError();
    EXPECT_TRUE(ran);
    EXPECT_EQ(Log(), kErrorOnly);
    EXPECT_TRUE(drive->sent.empty());
    // The region error stops playback, and nothing starts it again without a change.
    EXPECT_EQ(core->State(), CDvdMpcCore::kStateStopped);
    Reach(CDvdMpcCore::kStatePlaying);
  }
}

// The list offers index 0 (region 1). Two Down presses select index 2, which is region 3, and Tab
// moves the focus from the list to OK. 0xFB clears bit 2, which is region 3.
TEST_F(RegionChangeTest, TheRegionIsPickedWithTheArrowKeysAndConfirmedFromTheKeyboard) {
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    Key(win::VK_DOWN);
    Key(win::VK_DOWN);  // region 1 offered; region 3 chosen
    Key(win::VK_TAB);
    EXPECT_EQ(win::GetFocus(), dialog->Item(app::IDOK));
    Key(win::VK_RETURN);
  });
  RegionError();
  EXPECT_EQ(drive->sent, std::vector<unsigned>{0xFB});
  EXPECT_EQ(Log(), kErrorAndRestart);
}

// Clicking the combo box opens its list. The early returns end the chooser if the list did not
// open or shows fewer than eight items. The fifth item is index 4, region 5, and 0xEF clears bit
// 4.
TEST_F(RegionChangeTest, TheRegionIsPickedFromTheDroppedList) {
  int dropped = 0;
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    skin::SkComboBox& combo = dialog->NewRegion();
    Click(combo.Handle());
    if (!combo.IsDropped()) return EndAnyModal();
    const skin::ComboWindow& list = combo.List();
    dropped = static_cast<int>(list.ItemRects().size());
    if (dropped < 8) return EndAnyModal();
    EXPECT_TRUE(win::SaveWindowPng(list.Handle(), ShotPath("region-chooser-list")));
    const win::Rect fifth = list.ItemRects()[4];
    // The item rectangles are in the list's client coordinates, and ClickAt takes a screen point.
    // The point sits 4 pixels inside the item's corner.
    ClickAt(win::ClientToScreen(list.Handle(), {fifth.left + 4, fifth.top + 4}));
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_EQ(combo.GetCurSel(), 4);
    Click(dialog->Item(app::IDOK));
  });
  RegionError();
  EXPECT_EQ(dropped, 8) << "every region in the list";
  EXPECT_EQ(drive->sent, std::vector<unsigned>{0xEF});
  EXPECT_EQ(drive->regionMask, 0xEF);
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);
}

// The fake drive fails the set with EIO. The chooser stays open after OK, a second box names the
// asked region and the error text, and Cancel then leaves playback stopped with no restart in the
// log.
TEST_F(RegionChangeTest, ARefusalIsToldTheChooserStaysOpenAndCancelLeavesPlaybackStopped) {
  drive->setError = EIO;
  std::vector<std::string> boxes;
  bool stayed = false;
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    Click(dialog->Item(app::IDOK));
    stayed = Running() == dialog;
    if (!stayed) return;
    EXPECT_EQ(dialog->ItemText(CRegionDlg::kChangesId), "4") << "the drive's state is read again";
    Click(dialog->Item(app::IDCANCEL));
  });
  RegionError();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].caption, kDvdErrorCaption);
  EXPECT_NE(messages.shown[1].text.find("could not be changed to 1"), std::string::npos) << messages.shown[1].text;
  EXPECT_NE(messages.shown[1].text.find(devices::ErrorNumberText(EIO)), std::string::npos) << messages.shown[1].text;
  EXPECT_EQ(drive->sent, std::vector<unsigned>{0xFE});
  EXPECT_EQ(Log(), (Calls{"box:Error", "Stop", "box:Error", "owner:DvdError"}));
  EXPECT_EQ(core->State(), CDvdMpcCore::kStateStopped);
}

// A drive that answers and keeps its region has not changed: the chooser
// says so and nothing restarts.
TEST_F(RegionChangeTest, ADriveThatKeepsItsRegionIsNoSuccess) {
  // The fake answers the set without an error but does not change its mask. The second box reports
  // the region it kept, and Run is never logged.
  drive->keepsRegion = true;
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    Click(dialog->Item(app::IDOK));
    if (Running() == dialog) Click(dialog->Item(app::IDCANCEL));
  });
  RegionError();
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_NE(messages.shown[1].text.find("kept region 2"), std::string::npos) << messages.shown[1].text;
  EXPECT_FALSE(s->Logged("Run"));
}

// With no changes left, OK and the region list are disabled. Clicking OK or pressing Return leaves
// the chooser open, and focus rests on Cancel.
TEST_F(RegionChangeTest, WithNoChangeLeftOnlyCancelIsOffered) {
  drive->userChanges = 0;
  drive->setting = 3;
  // Each flag starts opposite to its expected value, so an action that never ran fails the checks.
  bool okEnabled = true, pickerOffered = true, stillOpen = false;
  std::string warning;
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    okEnabled = win::IsWindowEnabled(dialog->Item(app::IDOK));
    pickerOffered = win::IsWindowEnabled(dialog->Item(CRegionDlg::kNewRegionId)) ||
                  win::IsWindowVisible(dialog->Item(CRegionDlg::kNewRegionId));
    warning = dialog->ItemText(CRegionDlg::kWarningId);
    EXPECT_TRUE(win::SaveWindowPng(dialog->Handle(), ShotPath("region-chooser-no-change-left")));
    Click(dialog->Item(app::IDOK));
    Key(win::VK_RETURN);
    stillOpen = Running() == dialog;
    EXPECT_EQ(win::GetFocus(), dialog->Item(app::IDCANCEL));
    Click(dialog->Item(app::IDCANCEL));
  });
  RegionError();
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(pickerOffered);
  EXPECT_TRUE(stillOpen);
  EXPECT_NE(warning.find("no region changes left"), std::string::npos) << warning;
  EXPECT_TRUE(drive->sent.empty());
  EXPECT_EQ(Log(), kErrorOnly);
}

// No change is spent on the region the drive plays already.
TEST_F(RegionChangeTest, OkOnTheDrivesOwnRegionSpendsNoChange) {
  // The drive's region is 2. Offering index 1 and pressing OK sends nothing, and the change count
  // stays at 4.
  drive->discRmi.reset();  // the drive does not tell the disc's regions
  std::string disc;
  int offered = -1;
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    disc = dialog->ItemText(CRegionDlg::kDiscId);
    offered = dialog->NewRegion().GetCurSel();
    Click(dialog->Item(app::IDOK));
  });
  RegionError();
  EXPECT_EQ(disc, "unknown");
  EXPECT_EQ(offered, 1) << "the drive's region";
  EXPECT_TRUE(drive->sent.empty());
  EXPECT_EQ(drive->userChanges, 4);
  EXPECT_EQ(Log(), kErrorOnly);
}

// The graph asks the same drives about the disc's region as the chooser
// changes: the core hands its own to the graph it builds.
TEST_F(RegionChangeTest, TheGraphIsBuiltWithTheDrivesTheCoreReaches) {
  // lastDrives holds the drive list and opener the core handed to the graph source it built.
  const std::vector<devices::OpticalDrive> listed = source.lastDrives.Drives();
  ASSERT_EQ(listed.size(), drives.size());
  EXPECT_EQ(listed[0].deviceNode, "/dev/sr0");
  ASSERT_TRUE(source.lastDrives.open);
  int error = 0;
  // Opening through that opener reaches the fake drive. The fake records the node it was asked
  // for.
  EXPECT_TRUE(source.lastDrives.open("/dev/sr0", error));
  EXPECT_EQ(drive->opened, std::vector<std::string>{"/dev/sr0"}) << "the fake drive, not the device node";
}

// A disc in no drive, or a drive that cannot be reached or does not tell
// its region, has nothing to change: no chooser, the error stands.
TEST_F(RegionChangeTest, NoChooserWhenTheDiscIsInNoDriveOrTheDriveCannotTell) {
  struct Case {
    const char* name;
    std::wstring directory;
    int openError;
    int readError;
    bool opened;
  };
  // A folder and an image are not device nodes, and /dev/sr7 is not listed, so no drive is opened.
  // /dev/dvd is an alias of /dev/sr0, so the opened node is recorded as /dev/sr0.
  const Case cases[] = {
      {"a folder", L"/media/disc/VIDEO_TS", 0, 0, false},
      {"an image", L"/discs/movie.iso", 0, 0, false},
      {"a drive not in the list", L"/dev/sr7", 0, 0, false},
      {"a drive that cannot be opened", L"/dev/sr0", EACCES, 0, true},
      {"a drive that does not tell its region", L"/dev/dvd", 0, ENOSYS, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->directory = c.directory;
    drive->openError = c.openError;
    drive->readError = c.readError;
    drive->opened.clear();
    // The previous case's error left playback stopped, so each case starts playing again.
    Reach(CDvdMpcCore::kStatePlaying);
    // This action only acts if a chooser appears. It then fails the test and closes the chooser.
    later.Then([] {
      if (Running()) {
        ADD_FAILURE() << "a chooser ran";
        EndAnyModal();
      }
    });
    RegionError();
    EXPECT_EQ(Log(), kErrorOnly);
    EXPECT_EQ(drive->opened, c.opened ? std::vector<std::string>{"/dev/sr0"} : std::vector<std::string>{});
    // A direct call finds no drive to change either and returns false.
    EXPECT_FALSE(core->ChangeDvdRegion());
    EXPECT_TRUE(drive->sent.empty());
    EXPECT_EQ(drive->open, 0);
  }
}

// A disc opened from the folder its drive is mounted at is in that drive.
TEST_F(RegionChangeTest, ADiscOpenedFromItsMountedFolderIsInItsDrive) {
  // Here the drive entry's last field is the folder the disc is mounted at. The disc is opened
  // from VIDEO_TS beneath that folder, and the core traces it back to /dev/sr0.
  TempFolder media;
  const std::filesystem::path mounted = media.Path() / "MOVIE";
  std::filesystem::create_directories(mounted / "VIDEO_TS");
  drives = {{"/dev/sr0", {}, true, "MOVIE", mounted.string()}};
  s->directory = (mounted / "VIDEO_TS").wstring();
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    Click(dialog->Item(app::IDOK));
  });
  RegionError();
  EXPECT_EQ(drive->opened, std::vector<std::string>{"/dev/sr0"});
  EXPECT_EQ(drive->sent, std::vector<unsigned>{0xFE});
  EXPECT_EQ(Log(), kErrorAndRestart);
}

// The owner may let the core go while the chooser is up (the program
// closes, another disc opens): the choice still reaches the drive, and
// nothing touches the core after.
TEST_F(RegionChangeTest, TheCoreMayGoWhileTheChooserIsUp) {
  // The core is destroyed inside the chooser's modal loop, before OK is clicked.
  later.Then([&] {
    CRegionDlg* dialog = Running();
    if (!dialog) return NoChooser();
    core.reset();
    Click(dialog->Item(app::IDOK));
  });
  messages.shown.clear();
  // The event is queued and handled by calling the core directly rather than through RegionError.
  // Everything checked afterwards is on the fakes and the null core.
  s->Queue(EC_DVD_ERROR, DVD_ERROR_InvalidDiscRegion);
  core->HandleGraphEvents();
  Pump();
  EXPECT_EQ(core, nullptr);
  EXPECT_EQ(drive->sent, std::vector<unsigned>{0xFE});
  EXPECT_FALSE(s->Logged("Run"));
  EXPECT_FALSE(s->Logged("owner:DvdError"));
  EXPECT_EQ(drive->open, 0);
}

// The chooser on its own: what it says for each state of the drive.
TEST_F(RegionChangeTest, TheWarningAndTheRegionFollowTheDrivesState) {
  // The drive's region comes from the clear bits of its mask. 0xFD clears bit 1, which gives "2",
  // and 0xF6 clears bits 0 and 3, which gives "1, 4". 0xFF with setting 0 reads as "not set yet".
  struct Case {
    int setting;
    int user;
    unsigned char mask;
    const char* region;
    const char* warning;
    bool canChange;
  };
  const Case cases[] = {
      {1, 5, 0xFD, "2", "only a few region changes", true},
      {2, 1, 0xFB, "3", "last region change", true},
      {0, 5, 0xFF, "not set yet", "only a few region changes", true},
      {1, 4, 0xF6, "1, 4", "only a few region changes", true},
      {3, 0, 0x7F, "8", "no region changes left", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    drive->setting = c.setting;
    drive->userChanges = c.user;
    drive->regionMask = c.mask;
    std::string error;
    // The drive is opened and read directly, without the core. The dialog's message callback fails
    // the test if any message is raised.
    auto region = devices::DriveRegion::Open("/dev/sr0", FakeDvdDriveOpener(drive), error);
    ASSERT_TRUE(region) << error;
    devices::DriveRegionState state;
    ASSERT_TRUE(region->Read(state, error)) << error;
    CRegionDlg dialog(*region, state, region->DiscRegions(), [](CRegionDlg&, const std::string& text) {
      ADD_FAILURE() << "unexpected message: " << text;
    });
    // A modeless dialog can be inspected without an action running inside a modal loop.
    ASSERT_TRUE(dialog.CreateModeless(host->Handle()));
    EXPECT_EQ(dialog.ItemText(CRegionDlg::kRegionId), c.region);
    EXPECT_EQ(dialog.ItemText(CRegionDlg::kChangesId), std::to_string(c.user));
    EXPECT_NE(dialog.ItemText(CRegionDlg::kWarningId).find(c.warning), std::string::npos)
        << dialog.ItemText(CRegionDlg::kWarningId);
    EXPECT_EQ(win::IsWindowEnabled(dialog.Item(app::IDOK)), c.canChange);
    // Only the last-change case is shown and saved as a picture.
    if (c.setting == 2) {
      win::ShowWindow(dialog.Handle(), win::SW_SHOW);
      EXPECT_TRUE(win::SaveWindowPng(dialog.Handle(), ShotPath("region-chooser-last-change")));
    }
  }
  // RegionsText names the set bits. 0x85 has bits 0, 2 and 7 set, which gives "1, 3, 8".
  EXPECT_EQ(CRegionDlg::RegionsText(0xFF), "every region");
  EXPECT_EQ(CRegionDlg::RegionsText(0x00), "none");
  EXPECT_EQ(CRegionDlg::RegionsText(0x85), "1, 3, 8");
}

// It wears the small dialogs' skinned background and frame, and is dragged
// by its body.
TEST_F(RegionChangeTest, TheChooserWearsTheSkinnedBackgroundAndIsDraggedByItsBody) {
  std::string error;
  auto region = devices::DriveRegion::Open("/dev/sr0", FakeDvdDriveOpener(drive), error);
  ASSERT_TRUE(region) << error;
  devices::DriveRegionState state;
  ASSERT_TRUE(region->Read(state, error)) << error;
  CRegionDlg dialog(*region, state, std::nullopt);
  ASSERT_TRUE(dialog.CreateModeless(host->Handle()));
  win::ShowWindow(dialog.Handle(), win::SW_SHOW);
  const win::Bitmap picture = win::CaptureWindow(dialog.Handle());
  ASSERT_EQ(picture.Width(), CRegionDlg::kWidth);
  ASSERT_EQ(picture.Height(), CRegionDlg::kHeight);
  // The light frame color is on the top and left edges, and the dark one on the bottom and right
  // edges.
  EXPECT_EQ(picture.PixelColor(100, 0), ripper::kSkinFrameLight);
  EXPECT_EQ(picture.PixelColor(0, 60), ripper::kSkinFrameLight);
  EXPECT_EQ(picture.PixelColor(100, CRegionDlg::kHeight - 1), ripper::kSkinFrameDark);
  EXPECT_EQ(picture.PixelColor(CRegionDlg::kWidth - 1, 60), ripper::kSkinFrameDark);
  const win::Bitmap band = win::LoadBitmapResource(135);
  ASSERT_FALSE(band.IsEmpty());
  EXPECT_EQ(picture.PixelColor(CRegionDlg::kWidth - 20, 10), band.PixelColor(0, 10)) << "the band across the top";
  // A hit test anywhere on the body answers as the caption, so the window is dragged by its body.
  EXPECT_EQ(win::SendMessage(dialog.Handle(), win::WM_NCHITTEST, 0, 0), win::HTCAPTION);
}

}  // namespace
