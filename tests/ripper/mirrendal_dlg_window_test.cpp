// The ripper's main window without a disc: its controls, painting,
// dragging, keys, folders, Help, the auto-load timer and closing.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/devices/device_change.h"
#include "platform/devices/optical_drive_list.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/plain_about_dlg.h"
#include "ripper/dlg_about.h"
#include "ripper/quality_combo.h"
#include "ripper/ripper_constants.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

TEST_F(MirrendalDlgTest, BuildsEveryControlAtItsPlaceWithItsTipAndStartLook) {
  OpenWindow();
  EXPECT_EQ(win::GetWindowText(window->Handle()), "Velk DVD Ripper");
  const win::Rect frame = win::GetWindowRect(window->Handle());
  EXPECT_EQ(frame.Width(), 780);
  EXPECT_EQ(frame.Height(), 580);
  EXPECT_EQ(window->ControlText(kCaptionId), "Velk DVD Ripper 4.3.2");

  for (const ImageButtonPlace& place : kImageButtons) {
    SCOPED_TRACE(place.id);
    const win::WindowHandle item = window->Item(place.id);
    ASSERT_NE(item, 0u);
    EXPECT_EQ(win::GetWindowRectInParent(item), place.rect);
    EXPECT_EQ(window->ImageButtonOf(place.id).TooltipText(), place.tip);
    // Pause shares Play's place and waits hidden.
    EXPECT_EQ(win::IsWindowVisible(item), place.id != kPauseId);
  }
  for (const SkinButtonPlace& place : kSkinButtons) {
    SCOPED_TRACE(place.id);
    EXPECT_EQ(win::GetWindowRectInParent(window->Item(place.id)), place.rect);
    EXPECT_EQ(window->ControlShown(place.id), place.id != kStopRipId);
  }
  // Start rip starts up, as nothing rips yet; pause rip too, as no rip is
  // held; the picker shows the profile's name.
  EXPECT_EQ(window->SkinButtonOf(kStartRipId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(window->SkinButtonOf(kStopRipId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(window->SkinButtonOf(kPauseRipId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(window->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(window->ControlText(kPickerButtonId), Logic().Profile().ProfileName());
  EXPECT_FALSE(window->ControlText(kPickerButtonId).empty());

  // Before a disc: the two pictures, no video, no list.
  EXPECT_TRUE(window->ControlShown(kStartupFadeId));
  EXPECT_TRUE(window->ControlShown(kPreviewFadeId));
  EXPECT_FALSE(window->ControlShown(kVideoHostId));
  EXPECT_FALSE(window->ControlShown(kTitleListId));
  for (const TimeEditPlace& e : kTimeEdits) EXPECT_EQ(window->ControlText(e.id), "00");
  EXPECT_EQ(window->ControlText(kOutputFolderId), startUp.rip.outPath);
  EXPECT_FALSE(win::IsWindowEnabled(window->Item(kOutputFolderId)));

  // The quick combos: the profile's sizes and the fixed choices, set from the profile.
  EXPECT_EQ(window->Combo(kVideoQualityId).GetCount(), 5);
  EXPECT_EQ(window->Combo(kAudioQualityId).GetItemText(0), "Highest");
  EXPECT_EQ(window->Combo(kChannelsId).GetItemText(1), "2(Stereo)");
  EXPECT_EQ(window->Combo(kVideoSizeId).GetCount(),
            static_cast<int>(Logic().Profile().Choices(kOptionVideoSize).size()));
  EXPECT_EQ(window->Combo(kVideoQualityId).GetCurSel(),
            QualitySelectionOf(Logic().Profile().Selected(kOptionVideoBitRate)));
  Shoot("start");
}

TEST_F(MirrendalDlgTest, PaintsTheNinePiecesAndIsDraggedOnlyByItsTopBand) {
  OpenWindow();
  const win::Bitmap picture = win::CaptureWindow(window->Handle());
  ASSERT_FALSE(picture.IsEmpty());
  const win::Bitmap topLeft = win::LoadBitmapResource(kTopLeftBitmap);
  const win::Bitmap topRight = win::LoadBitmapResource(kTopRightBitmap);
  const win::Bitmap frameEdge = win::LoadBitmapResource(kFrameBitmap);
  ASSERT_FALSE(topLeft.IsEmpty());
  ASSERT_FALSE(topRight.IsEmpty());
  ASSERT_FALSE(frameEdge.IsEmpty());
  // The corners copied pixel for pixel at their own size.
  EXPECT_EQ(picture.PixelColor(3, 3), topLeft.PixelColor(3, 3));
  EXPECT_EQ(picture.PixelColor(779, 30), topRight.PixelColor(topRight.Width() - 1, 30));
  EXPECT_EQ(picture.PixelColor(0, 579), frameEdge.PixelColor(0, frameEdge.Height() - 1));

  const win::Rect frame = win::GetWindowRect(window->Handle());
  const auto hit = [&](int y) {
    return win::SendMessage(window->Handle(), win::WM_NCHITTEST, 0,
                            win::MakePointParam({frame.left + 300, frame.top + y}));
  };
  EXPECT_EQ(hit(0), win::HTCAPTION);
  EXPECT_EQ(hit(49), win::HTCAPTION);
  EXPECT_NE(hit(50), win::HTCAPTION);
  EXPECT_NE(hit(300), win::HTCAPTION);
}

TEST_F(MirrendalDlgTest, EnterAndEscapeDoNothingAndPlaybackWaitsForADisc) {
  OpenWindow();
  win::SetFocus(window->Handle());
  Key(win::VK_RETURN);
  Key(win::VK_ESCAPE);
  EXPECT_TRUE(window->IsCreated());
  EXPECT_TRUE(win::IsWindowVisible(window->Handle()));
  EXPECT_FALSE(win::IsIconic(window->Handle()));
  // Without a disc every playback command does nothing.
  for (int id : {kPlayId, kStopId, kFastForwardId, kFastBackwardId, kFrameStepId, kPrevChapterId, kNextChapterId})
    Click(id);
  for (int id : {kMenuPlayPause, kMenuGoToTitle, kMenuGoToTime, kMenuRootMenu, kMenuHideSubtitle, kMenuFirstAudio})
    window->OnDvdMenuCommand(id);
  Pump();
  EXPECT_EQ(Logic().Core(), nullptr);
  EXPECT_TRUE(window->ControlShown(kPlayId));
  EXPECT_TRUE(boxes->seen.empty());
  // Start and Stop rip without a disc only give their check back.
  Click(kStartRipId);
  EXPECT_FALSE(Logic().QueueRunning());
  EXPECT_TRUE(window->ControlShown(kStartRipId));
}

TEST_F(MirrendalDlgTest, FoldersAndHelpGoToTheDesktopAsOneArgument) {
  startUp.helpPage = "https://example.com/tutorial/dvd-ripper-guide.html?a=1&b=$(x)";
  startUp.rip.outPath = out.Path().string() + "/it's a folder; $(x)/";
  OpenWindow();
  launches.clear();
  Click(kHelpId);
  Click(kOpenFolderId);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", startUp.helpPage}));
  EXPECT_EQ(launches[1], (std::vector<std::string>{"xdg-open", startUp.rip.outPath}));

  // Browse: cancelled changes nothing; a choice is shown, used and stored.
  choosers.folder.reset();
  Click(kBrowseId);
  EXPECT_EQ(choosers.calls, 1);
  EXPECT_EQ(choosers.seenTitle, "Select output folder");
  EXPECT_EQ(choosers.discCalls, 0) << "the output folder is never a disc image";
  EXPECT_EQ(Logic().Settings().outPath, startUp.rip.outPath);
  EXPECT_EQ(Stored("OutPath"), "(missing)");
  const std::string chosen = out.Path().string() + "/rips";
  choosers.folder = chosen;
  Click(kBrowseId);
  EXPECT_EQ(Logic().Settings().outPath, chosen + "/");
  EXPECT_EQ(window->ControlText(kOutputFolderId), chosen + "/");
  EXPECT_EQ(Stored("OutPath"), chosen + "/");

  // A folder whose name is not UTF-8 is used and stored byte for byte; the
  // field shows its bad byte as U+FFFD.
  const std::string bytes = out.Path().string() + "/caf\xE9";
  choosers.folder = bytes;
  Click(kBrowseId);
  EXPECT_EQ(Logic().Settings().outPath, bytes + "/");
  EXPECT_EQ(Stored("OutPath"), bytes + "/");
  EXPECT_EQ(window->ControlText(kOutputFolderId), out.Path().string() + "/caf\xEF\xBF\xBD/");
}

// A disc source that cannot be opened is told with the system's reason,
// not as a folder without a DVD. Each is a real failure that holds for root
// too; folders and images of mode 000 only refuse a user who is not root.
TEST_F(MirrendalDlgTest, ADiscSourceThatCannotBeOpenedIsToldWithTheSystemsReason) {
  const std::string loop = out.File("loop.iso");
  std::filesystem::create_symlink(loop, loop);
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {out.File("no disc/VIDEO_TS"), "No such file or directory"},
      {loop, "Too many levels of symbolic links"},
  };
  if (geteuid() != 0) {
    const std::string image = out.Write("locked.iso", "an image");
    const std::string folder = out.File("locked");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(image.c_str(), 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0), 0);
    cases.push_back({image, "Permission denied"});
    cases.push_back({folder, "Permission denied"});
  }
  OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    boxes->seen.clear();
    choosers.folder = c.path;
    Click(kOpenSourceId);
    ASSERT_EQ(boxes->seen.size(), 1u);
    EXPECT_EQ(boxes->seen[0].text, "The DVD source \"" + c.path + "\" cannot be opened: " + c.reason + ".");
    EXPECT_EQ(Logic().Core(), nullptr);
  }
  if (geteuid() != 0) std::filesystem::permissions(out.File("locked"), std::filesystem::perms::owner_all);
}

TEST_F(MirrendalDlgTest, OpenSourceAsksForTheDiscAndACancelOpensNothing) {
  OpenWindow();
  choosers.folder.reset();
  Click(kOpenSourceId);
  EXPECT_EQ(choosers.discCalls, 1) << "the chooser that takes ISO images too";
  EXPECT_EQ(choosers.calls, 1);
  EXPECT_EQ(choosers.seenTitle, "Please Select a DVD Drive or DVD Folder");
  EXPECT_EQ(Logic().Core(), nullptr);
  // A folder without a DVD is told and keeps no core.
  choosers.folder = out.Path().string();
  Click(kOpenSourceId);
  EXPECT_EQ(Logic().Core(), nullptr);
  EXPECT_TRUE(boxes->Saw("Tip:Don't find a valid DVD source when open DVD directory"));
}

TEST_F(MirrendalDlgTest, OnlyTheAutoLoadTimerScansTheDrivesAndOnlyOnce) {
  int scans = 0;
  devices::SetOpticalDriveLister([&] {
    ++scans;
    return std::vector<devices::OpticalDrive>{{"/dev/sr0", {}, false, "", ""}};
  });
  startUp.autoLoad = true;
  // Nothing pumped yet: however slowly the window was made, its scan's
  // timer has not run.
  OpenWindow(false);
  // Another timer of the window's own does not scan the drives.
  win::SendMessage(window->Handle(), win::kTimerMessage, 5, 0);
  EXPECT_EQ(scans, 0);
  ASSERT_TRUE(PumpUntil([&] { return scans > 0; }, std::chrono::seconds(10)));
  PumpFor(std::chrono::milliseconds(700));
  EXPECT_EQ(scans, 1);
  win::SendMessage(window->Handle(), win::kTimerMessage, CmirrendalDlg::kAutoLoadTimer, 0);
  EXPECT_EQ(scans, 1);
  // An empty drive is passed over: nothing opened, nothing said.
  EXPECT_EQ(Logic().Core(), nullptr);
  EXPECT_TRUE(boxes->seen.empty());
}

TEST_F(MirrendalDlgTest, AutoLoadOffNeverScansAndOpensNoArrivingDisc) {
  int scans = 0;
  devices::SetOpticalDriveLister([&] {
    ++scans;
    return std::vector<devices::OpticalDrive>{};
  });
  OpenWindow();
  PumpFor(std::chrono::milliseconds(600));
  EXPECT_EQ(scans, 0);
  ASSERT_TRUE(devices::PostMediaArrival(window->Handle(), "/dev/sr0"));
  Pump();
  EXPECT_EQ(Logic().Core(), nullptr);
}

TEST_F(MirrendalDlgTest, WithDrivesButNoDiscOpenSourceIsRefused) {
  devices::SetOpticalDriveLister([] {
    return std::vector<devices::OpticalDrive>{{"/dev/sr0", {}, false, "", ""}};
  });
  OpenWindow();
  Click(kOpenSourceId);
  EXPECT_EQ(choosers.calls, 0);
  EXPECT_TRUE(boxes->Saw("Can't find dvd disc in this dvd-rom,Can't open it !"));
}

TEST_F(MirrendalDlgTest, CloseWithoutARipEndsTheWindowWithoutAQuestion) {
  OpenWindow();
  Click(kCloseId);
  EXPECT_FALSE(window->IsCreated());
  EXPECT_TRUE(boxes->seen.empty());
}

}  // namespace

namespace {

TEST_F(MirrendalDlgTest, SettingShowsTheDockedPanelAndThePickerOpensAboveItsButton) {
  OpenWindow();
  CDlgSetting* panel = window->SettingsPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsShown());
  Click(kSettingsId);
  ASSERT_TRUE(panel->IsShown());
  const win::Rect main = win::GetWindowRect(window->Handle());
  const win::Rect docked = win::GetWindowRect(panel->Handle());
  EXPECT_EQ(docked.left, main.right);
  EXPECT_EQ(docked.top, main.top);
  Click(kSettingsId);
  EXPECT_FALSE(panel->IsShown());

  CDlgMenu* picker = window->ProfilePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(win::IsWindowVisible(picker->Handle()));
  Click(kPickerButtonId);
  ASSERT_TRUE(win::IsWindowVisible(picker->Handle()));
  EXPECT_EQ(window->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_CHECKED);
  const win::Rect button = win::GetWindowRect(window->Item(kPickerButtonId));
  const win::Rect opened = win::GetWindowRect(picker->Handle());
  EXPECT_EQ(opened.left, button.left);
  EXPECT_EQ(opened.bottom, button.top);
  EXPECT_EQ(opened.Width(), 463);
  EXPECT_EQ(opened.Height(), 339);
  // A profile of another category becomes the target and names the button.
  picker->ShowCategory(1, 0);
  app::ImageButton* row = picker->ProfileButton(1, 0);
  ASSERT_NE(row, nullptr);
  ClickScreen(Centre(row->Handle()));
  Pump();
  Pump();
  EXPECT_FALSE(win::IsWindowVisible(picker->Handle()));
  EXPECT_EQ(window->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(Logic().Profile().FormatIndex(), 1);
  EXPECT_EQ(Logic().Profile().ProfileIndex(), 0);
  EXPECT_EQ(window->ControlText(kPickerButtonId), Logic().Profile().ProfileName());
  EXPECT_EQ(Stored("CurrentFormat"), "1");
  // A click on the window's body hides an open picker.
  Click(kPickerButtonId);
  ASSERT_TRUE(win::IsWindowVisible(picker->Handle()));
  ClickScreen({main.left + 600, main.top + 60});
  Pump();
  EXPECT_FALSE(win::IsWindowVisible(picker->Handle()));
}

}  // namespace

namespace {

TEST_F(MirrendalDlgTest, AboutShowsTheSkinnedBoxAndTheSystemMenusAboutThePlainOne) {
  OpenWindow();
  std::vector<std::string> seen;
  boxes->onDialog = [&](app::Wnd* wnd) {
    if (auto* about = dynamic_cast<CDlgAbout*>(wnd)) {
      seen.push_back("skinned: " + about->TitleText());
      ClickScreen(Centre(about->Item(app::IDOK)));
      return true;
    }
    if (auto* plain = dynamic_cast<CPlainAboutDlg*>(wnd)) {
      seen.push_back("plain: " + plain->VersionText());
      ClickScreen(Centre(plain->Item(app::IDOK)));
      return true;
    }
    return false;
  };
  Click(kAboutId);
  window->Send(win::WM_SYSCOMMAND, 16, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"skinned: Velk DVD Ripper 4.3.2", "plain: mirrendal Version 1.0"}));
  EXPECT_TRUE(window->IsCreated());
}

}  // namespace

namespace {

TEST_F(MirrendalDlgTest, TheFirstRunOpensTheHelpPageOnceAndMarksItself) {
  startUp.helpPage = "https://example.com/tutorial/dvd-ripper-guide.html";
  OpenWindow();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", startUp.helpPage}));
  EXPECT_EQ(Stored("IfFirstRun"), "1");
  window.reset();
  launches.clear();
  OpenWindow();
  EXPECT_TRUE(launches.empty());
}

}  // namespace
