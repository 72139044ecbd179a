// The main window as it opens: every control at its place, the shape cut
// from the background, the texts of its title, and its window commands.
#include "tests/converter/main_window_fixture.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

// Pairs a control id with the rectangle it must hold in the window's client coordinates, and
// whether it shows right after OpenWindow.
struct Place {
  int id;
  win::Rect rect;
  bool visible;
};

TEST_F(MainWindowTest, EveryControlStandsAtItsPlaceShownOrHiddenAsTheWindowStarts) {
  OpenWindow();
  // Only the job list, Stop and the preview picture are expected hidden at start. Every other
  // listed control must be visible.
  const Place places[] = {
      {kJobListId, kJobList, false},        {kListFadeId, kListFade, true},
      {kTitleId, kTitle, true},             {kOutputFolderId, kOutputFolder, true},
      {kAddId, kAdd, true},                 {kRemoveId, kRemove, true},
      {kClearId, kClear, true},             {kStartId, kStart, true},
      {kStopId, kStop, false},              {kExitId, kExit, true},
      {kMinimizeId, kMinimize, true},       {kAboutId, kAbout, true},
      {kHelpId, kHelp, true},               {kPreviewPictureId, kPreviewPicture, false},
      {kPreviewFadeId, kPreviewFade, true}, {kTrimSliderId, kTrimSlider, true},
      {kTrimTextId, kTrimText, true},       {kPlayId, kPlay, true},
      {kPauseId, kPause, true},             {kStopPreviewId, kStopPreview, true},
      {kPickerButtonId, kPickerButton, true}, {kSettingsId, kSettings, true},
      {kBrowseId, kBrowse, true},           {kOpenFolderId, kOpenFolder, true},
      {kShutDownId, kShutDown, true},
  };
  for (const Place& p : places) {
    // Tags every failure inside the loop with the control id, so a wrong rectangle names its
    // control.
    SCOPED_TRACE(p.id);
    const win::WindowHandle control = window_->Item(p.id);
    // Stops at the first missing control, because the rectangle and visibility calls below need a
    // real handle.
    ASSERT_NE(control, 0u);
    EXPECT_EQ(win::GetWindowRectInParent(control), p.rect);
    EXPECT_EQ(win::IsWindowVisible(control), p.visible);
  }
  // Combo boxes are as high as their face; the layout's height is their reach.
  for (int id : {kVideoSizeId, kVideoBitRateId, kAudioBitRateId, kChannelsId}) {
    // The four combos share one column, so each must start at x 638 and be 130 wide. Top and
    // height are left unchecked.
    const win::Rect r = win::GetWindowRectInParent(window_->Item(id));
    EXPECT_EQ(r.left, 638);
    EXPECT_EQ(r.Width(), 130);
  }
  Shoot("main-window-start");
}

TEST_F(MainWindowTest, TheButtonsPicturesShowAtTheirPlacesOverTheBackground) {
  OpenWindow();
  // One capture of the whole window is compared with the bitmap resources. Its size must equal
  // kWindow, or every offset below would land on the wrong pixel.
  const win::Bitmap picture = win::CaptureWindow(window_->Handle());
  ASSERT_EQ(picture.Dimensions(), kWindow);
  for (const ImageButtonPlace& place : kImageButtons) {
    if (place.id == kStopId) continue;  // hidden under Start
    SCOPED_TRACE(place.id);
    const win::Bitmap normal = win::LoadBitmapResource(place.normalBitmap);
    ASSERT_FALSE(normal.IsEmpty());
    // A pixel of the picture that is not the transparent green.
    int checked = 0;
    // Scans the centre column from row 2 to two rows short of the bottom, away from the bitmap's
    // edges, and stops after three opaque pixels. A 20-high bitmap scans y 2 to 17.
    for (int y = 2; y < normal.Height() - 2 && checked < 3; ++y) {
      const int x = normal.Width() / 2;
      const win::COLORREF expected = normal.PixelColor(x, y);
      // Pure green is the key colour, where the background shows through, so such rows are skipped
      // without counting.
      if (expected == win::RGB(0, 255, 0)) continue;
      EXPECT_EQ(picture.PixelColor(place.rect.left + x, place.rect.top + y), expected) << "row " << y;
      ++checked;
    }
    // At least one opaque pixel must have been compared, or a centre column that is all key colour
    // would pass unchecked.
    EXPECT_GT(checked, 0);
  }
  for (const SkinButtonPlace& place : kSkinButtons) {
    SCOPED_TRACE(place.id);
    const win::Bitmap normal = win::LoadBitmapResource(place.normalBitmap);
    // Skin buttons are sampled 3 pixels in from the left at half their height, in both the capture
    // and the normal-state bitmap.
    EXPECT_EQ(picture.PixelColor(place.rect.left + 3, place.rect.top + place.rect.Height() / 2),
              normal.PixelColor(3, place.rect.Height() / 2));
  }
  // The slider's track over the preview card, and the window's background
  // where no control stands.
  const win::Bitmap track = win::LoadBitmapResource(kTrimTrackBitmap);
  // Point (2,5) inside the slider must match the track bitmap at the same offset.
  EXPECT_EQ(picture.PixelColor(kTrimSlider.left + 2, kTrimSlider.top + 5), track.PixelColor(2, 5));
  const win::Bitmap background = win::LoadBitmapResource(kBackgroundBitmap);
  // At (300,30) the capture must match the background bitmap at the very same coordinates.
  EXPECT_EQ(picture.PixelColor(300, 30), background.PixelColor(300, 30));
}

TEST_F(MainWindowTest, OpensCentredShapedAndNamedWithTheProduct) {
  OpenWindow();
  const win::Rect r = win::GetWindowRect(window_->Handle());
  // The 800 by 530 window sits at half the spare screen on each axis. On a 1920 by 1080 screen
  // that is left 560, top 275.
  EXPECT_EQ(r, win::Rect::FromSize((kScreen.cx - 800) / 2, (kScreen.cy - 530) / 2, 800, 530));
  const auto shape = win::GetWindowRgn(window_->Handle());
  // An empty optional means no region was set, and the two point checks would have no shape to
  // test.
  ASSERT_TRUE(shape.has_value());
  EXPECT_FALSE(shape->Contains({0, 0})) << "the rounded corner lies outside";
  // (400,265) is the centre of the 800 by 530 window, so it must lie inside the shape.
  EXPECT_TRUE(shape->Contains({400, 265}));
  EXPECT_EQ(window_->Text(), "Velk Video Converter");
  EXPECT_EQ(win::GetWindowText(window_->Item(kTitleId)), "Velk Video Converter Version 5.4.2");
  EXPECT_EQ(win::GetWindowText(window_->Item(kTrimTextId)), "00:00:00 / 00:00:00");
  EXPECT_EQ(win::GetWindowText(window_->Item(kOutputFolderId)), SavePathInUse);
  EXPECT_TRUE(window_->OutputFolderField().IsReadOnly()) << "the folder is chosen with Browse, not typed";
  // OpenWindow must leave the global MainDialogPointer naming this very window.
  EXPECT_EQ(MainDialogPointer, window_.get());
  // The profile-change path at start-up named the chosen profile.
  EXPECT_FALSE(window_->SkinButtonOf(kPickerButtonId).Text().empty());
}

TEST_F(MainWindowTest, QuickOptionCombosShowTheProfilesChoices) {
  OpenWindow();
  skin::SkComboBox& rates = window_->QuickCombo(kVideoBitRateId);
  // The combo lists Highest at 0 to Lowest at 4, the reverse of the option list. The combo index
  // is therefore 4 minus the option's selection, so selection 1 shows index 3.
  ASSERT_EQ(rates.GetCount(), 5);
  EXPECT_EQ(rates.GetItemText(0), "Highest");
  EXPECT_EQ(rates.GetItemText(4), "Lowest");
  EXPECT_EQ(rates.GetCurSel(), 4 - ProfileOptionLists.SelectionOf(kOptionVideoBitRate));
  EXPECT_EQ(window_->QuickCombo(kChannelsId).GetItemText(1), "2(Stereo)");
  EXPECT_EQ(window_->QuickCombo(kVideoSizeId).GetCount(),
            static_cast<int>(ProfileOptionLists.ValuesOf(kOptionVideoSize).size()));
}

TEST_F(MainWindowTest, AQuickOptionChoiceReachesTheCurrentJob) {
  OpenWindow();
  // One clip gives the quick choice a current job to reach.
  Add({Clip("quick.avi")});
  ASSERT_EQ(JobList.Size(), 1);
  skin::SkComboBox& rates = window_->QuickCombo(kVideoBitRateId);
  // "Lowest" is index 0 of the option list, "Highest" index 4.
  rates.SelectAndNotify(4);
  // SelectAndNotify sends the change as a user's choice would. Pump lets the window handle it
  // before the checks.
  Pump();
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionVideoBitRate), 0);
  // The job's bit rate after choosing Lowest is the base that the Highest choice must exceed.
  const int lowest = GetJobAt(0).videoBitRate;
  rates.SelectAndNotify(0);
  Pump();
  EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionVideoBitRate), 4);
  EXPECT_GT(GetJobAt(0).videoBitRate, lowest) << "the job's own bit rate follows the choice";
}

TEST_F(MainWindowTest, DraggingTheBodyMovesTheWindow) {
  OpenWindow();
  const win::Rect before = win::GetWindowRect(window_->Handle());
  // The grab point is converted to screen coordinates, because the routed mouse events take screen
  // positions.
  const win::Point grab = win::ClientToScreen(window_->Handle(), {300, 60});
  win::RouteMouseMove(grab);
  win::RouteMouseButton(grab, win::MouseButton::kLeft, true);
  win::RouteMouseMove({grab.x + 40, grab.y + 25});
  win::RouteMouseButton({grab.x + 40, grab.y + 25}, win::MouseButton::kLeft, false);
  // The window must move by exactly the drag's offset of 40 by 25.
  EXPECT_EQ(win::GetWindowRect(window_->Handle()), before.Offset(40, 25));
}

TEST_F(MainWindowTest, EscapeMinimisesAndNeverCloses) {
  OpenWindow();
  // Focus comes first so that the Escape key reaches this window.
  win::SetFocus(window_->Handle());
  Key(win::VK_ESCAPE);
  Pump();
  EXPECT_TRUE(window_->IsCreated());
  EXPECT_TRUE(win::IsIconic(window_->Handle()));
}

TEST_F(MainWindowTest, ShutDownBoxStartsFromTheSettingAndWritesItBack) {
  // "1" checks the box. "0" and any other value, such as "x", leave it unchecked.
  for (const char* value : {"1", "0", "x"}) {
    SCOPED_TRACE(value);
    ShutDownInUse = value;
    OpenWindow();
    EXPECT_EQ(window_->IsShutDownChecked(), std::string(value) == "1");
    // Each value needs a fresh window, since the setting is read as the window opens.
    window_.reset();
  }
  // Starting unchecked means the first click must turn the box on.
  ShutDownInUse = "0";
  OpenWindow();
  // The whole box takes clicks: its middle and its bottom row.
  const win::Point top = win::ClientToScreen(window_->Handle(), {kShutDown.left + 8, kShutDown.top + 8});
  ClickAt(top);
  EXPECT_TRUE(window_->IsShutDownChecked());
  std::string stored;
  // Each click writes the new state to ShutDown under the settings key at once, as the reads after
  // each click show.
  ASSERT_TRUE(win::ReadRegistryString(SettingsKeyPath, "ShutDown", stored));
  EXPECT_EQ(stored, "1");
  ClickAt(win::ClientToScreen(window_->Handle(), {kShutDown.left + 8, kShutDown.bottom - 1}));
  ASSERT_TRUE(win::ReadRegistryString(SettingsKeyPath, "ShutDown", stored));
  EXPECT_EQ(stored, "0");
}

TEST_F(MainWindowTest, FirstRunOpensTheHelpPageOnceAndOnlyAWebAddress) {
  HelpPageInUse = "http://127.0.0.1:9/video-converter.html";
  win::WriteRegistryString(SettingsKeyPath, " 0 ", "IfFirstRun");
  OpenWindow();
  // The first opening launches the help page once, as an argument vector of the opener and the
  // page.
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0], (std::vector<std::string>{"xdg-open", HelpPageInUse}));
  std::string stored;
  ASSERT_TRUE(win::ReadRegistryString(SettingsKeyPath, "IfFirstRun", stored));
  EXPECT_EQ(stored, "1");
  // On reopening, IfFirstRun now holds "1", so nothing is launched.
  window_.reset();
  OpenWindow();
  EXPECT_EQ(launches_.size(), 1u) << "the second start opens nothing";

  // Help launches the page on demand, but only for a web address. The file address and the cleared
  // page both leave the count at 2.
  Click(kHelpId);
  EXPECT_EQ(launches_.size(), 2u);
  HelpPageInUse = "file:///etc/passwd";
  Click(kHelpId);
  HelpPageInUse.clear();
  Click(kHelpId);
  EXPECT_EQ(launches_.size(), 2u) << "no site, or no web address: no page";
}

TEST_F(MainWindowTest, OpenHandsTheOutputFolderToTheFileManagerAsOneArgument) {
  // The folder name carries spaces, a semicolon, a dollar sign and backquotes. It must reach the
  // launch unchanged as the single argument after the opener.
  const std::string odd = out_->Path().string() + "/a folder; rm -rf $HOME`x`/";
  std::filesystem::create_directories(odd);
  SavePathInUse = odd;
  OpenWindow();
  Click(kOpenFolderId);
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0], (std::vector<std::string>{"xdg-open", odd}));
}

TEST_F(MainWindowTest, BrowseSetsTheOutputFolderAndACancelKeepsIt) {
  OpenWindow();
  const std::string before = SavePathInUse;
  // An empty folder answer means the chooser was cancelled.
  choosers_.folder.reset();
  Click(kBrowseId);
  EXPECT_EQ(choosers_.seenTitle, "Select the OutPut Path");
  EXPECT_EQ(SavePathInUse, before);
  EXPECT_EQ(win::GetWindowText(window_->Item(kOutputFolderId)), before);
  std::string stored;
  // After a cancel, the stored SavePath may be missing, empty or the old path, but never another
  // path.
  EXPECT_FALSE(win::ReadRegistryString(SettingsKeyPath, "SavePath", stored) && !stored.empty() && stored != before);

  const std::string chosen = out_->File("new/place");
  choosers_.folder = chosen;
  Click(kBrowseId);
  // A chosen folder gains a trailing slash in the path in use, in the field and in the stored
  // setting alike.
  EXPECT_EQ(SavePathInUse, chosen + "/");
  EXPECT_EQ(win::GetWindowText(window_->Item(kOutputFolderId)), chosen + "/");
  ASSERT_TRUE(win::ReadRegistryString(SettingsKeyPath, "SavePath", stored));
  EXPECT_EQ(stored, chosen + "/");
  EXPECT_TRUE(std::filesystem::is_directory(chosen));
}

TEST_F(MainWindowTest, PickerButtonOpensThePickerAndCommandsCloseItUnchecked) {
  OpenWindow();
  // The picker is built when the window opens. PickerError tells why it is missing.
  ASSERT_NE(window_->ProfilePicker(), nullptr) << window_->PickerError();
  const win::WindowHandle picker = window_->ProfilePicker()->Handle();
  Click(kPickerButtonId);
  // The picker button works as a check button: the first click checks it and shows the picker.
  EXPECT_EQ(window_->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_CHECKED);
  EXPECT_TRUE(win::IsWindowVisible(picker));
  // Pressed again, it closes.
  Click(kPickerButtonId);
  EXPECT_EQ(window_->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_FALSE(win::IsWindowVisible(picker));
  // Any other command closes it first.
  Click(kPickerButtonId);
  ASSERT_TRUE(win::IsWindowVisible(picker));
  // Clear counts as another command. After it, the button is unchecked and the picker hidden.
  Click(kClearId);
  EXPECT_EQ(window_->SkinButtonOf(kPickerButtonId).GetCheck(), app::BST_UNCHECKED);
  EXPECT_FALSE(win::IsWindowVisible(picker));
}

TEST_F(MainWindowTest, WhileAJobRunsThePickerButtonOnlyLetsGo) {
  OpenWindow();
  Add({Clip("running.avi", 6.0)});
  const win::WindowHandle picker = window_->ProfilePicker()->Handle();
  // Both flags start true, so a step that never ran cannot pass. ranMidJob is also asserted.
  bool checkedMidJob = true;
  bool shownMidJob = true;
  DuringJob during(*window_);
  // Mid-job, a click on the picker button must neither check it nor show the picker. Stop then
  // ends the job.
  during.Then([&] {
    Click(kPickerButtonId);
    checkedMidJob = window_->SkinButtonOf(kPickerButtonId).GetCheck() == app::BST_CHECKED;
    shownMidJob = win::IsWindowVisible(picker);
    Click(kStopId);
  });
  Click(kStartId);
  // Start returns only after the job has ended, and by then the step must have run.
  ASSERT_TRUE(during.ranMidJob);
  EXPECT_FALSE(checkedMidJob);
  EXPECT_FALSE(shownMidJob);
}

}  // namespace
}  // namespace mainwintest
