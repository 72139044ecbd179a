// The ripper's settings panel on the headless display, over the real
// profile files and small ones of the test's own: its rows, the aspect
// row's text, the quick combos it keeps in step, reloads, docking and keys.
#include "ripper/rip_setting_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/drawing/skin_resources.h"
#include "ripper/quality_combo.h"
#include "ripper/rip_formats.h"
#include "tests/companions/shots.h"
#include "tests/ripper/rip_profile_fixture.h"
#include "tests/support/app_fixture.h"

namespace {

// One iPod profile whose option set lists no maximum rate, buffer size or
// level, its aspect values in the order the panel's texts name them, and
// a long bit-rate list.
constexpr const char* kPlainFormat = R"(<?xml version="1.0" encoding="utf-8"?>
<xml><datalist><ipod><profile name="Plain" datalist="plain" format="mp4"/></ipod></datalist></xml>
)";
// Each element lists its values separated by semicolons and names a default index into them, so
// vbitrate starts at 300 and aspect at Stretch; the aspect order Stretch, Pad, Crop is the one the
// aspect cases below compare with the shipped files' order.
constexpr const char* kPlainProfile = R"(<?xml version="1.0" encoding="utf-8"?>
<xml><datalist><plain>
<vcodec default="0">MPEG-4;H.264</vcodec>
<vsize default="0">320x240;640x480</vsize>
<framerate default="0">Original;25</framerate>
<vbitrate default="2">100;200;300;400;500;600;700</vbitrate>
<aspect default="0">Stretch;Pad;Crop</aspect>
<acodec default="0">AAC</acodec>
<achannel default="1">Mono;Stereo</achannel>
<abitrate default="0">64;96;128</abitrate>
<asample default="0">44100;48000</asample>
<avolume default="0">100;150</avolume>
</plain></datalist></xml>
)";

using Labels = std::vector<std::string>;
// The audio rows that close every tree, in order; each case appends them to its own video labels,
// and on their own they are the whole audio-only tree.
const Labels kAudioLabels = {"Audio", "Audio Codec", "Bitrate", "Channel", "Sample", "Volume"};

// Each test owns one loaded profile, one host dialog and at most one panel, and records every
// quick-combo sync the panel asks for in synced_, in order.
class RipSettingPanelTest : public RipProfileTest {
 protected:
  void SetUp() override {
    RipProfileTest::SetUp();
    // The display backend and skin folder are set before the host is created, so the host and
    // every panel made later use them.
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    win::SetSkinFolder(std::string(VELK_RESOURCES_DIR) + "/skin/ripper");
    ASSERT_TRUE(host_.CreateModeless());
  }
  void TearDown() override {
    // The panel is destroyed before the host it is docked on; capture and focus are then cleared
    // so no window of this test stays held, and the backend is detached only once all windows are
    // gone.
    panel_.reset();
    host_.DestroyWindow();
    win::ReleaseCapture();
    win::SetFocus(0);
    win::SetDisplayBackend(nullptr);
    RipProfileTest::TearDown();
  }

  void Load(int format, int profile) {
    ASSERT_TRUE(profile_.LoadProfile(format, profile));
    // A failed load stops the test inside this helper before any panel reads the profile.
    profile_.ApplyChoice(0);
  }

  // As the main window makes it: created hidden, docked on its right side,
  // shown by its "Setting" button.
  CDlgSetting& Open() {
    // The previous panel is destroyed first, so each looping case gets a fresh one built from the
    // profile just loaded.
    panel_.reset();
    CDlgSetting::Ports ports;
    // The port only records the (combo, index) pair, so tests can compare the exact syncs and
    // their order.
    ports.syncQuickCombo = [this](int combo, int index) { synced_.push_back({combo, index}); };
    panel_ = std::make_unique<CDlgSetting>(host_.Handle(), profile_, std::move(ports));
    EXPECT_TRUE(panel_->CreateModeless(host_.Handle()));
    // Docked on the host's right side, then shown by Toggle; the pump lets the show and placement
    // messages run before the test looks.
    host_.AddCompanion(panel_.get(), true, skin::CMagDialog::kRight);
    panel_->Toggle();
    AppTest::Pump();
    return *panel_;
  }

  // A pick in the row's drop-down: the selection, then the row's commit,
  // which notifies the panel.
  static void Pick(CDlgSetting& panel, int code, int index) {
    // RowOf gives null for a code whose row is not in the tree, so a pick on a missing row stops
    // the test here.
    skin::COptionTreeItemComboBox* row = panel.RowOf(code);
    ASSERT_NE(row, nullptr) << "code " << code;
    row->SetCurSel(index);
    row->CommitChanges();
    AppTest::Pump();
  }
  static Labels Shown(CDlgSetting& panel) {
    Labels labels;
    // Only the rows the tree shows, in tree order, so comparing label lists checks both which rows
    // exist and where they stand.
    for (app::OptionTreeItem* row : panel.Tree().ShownRows()) labels.push_back(row->Label());
    return labels;
  }

  static app::DialogLayout HostLayout() {
    app::DialogLayout layout;
    // A 780 by 580 host at (40, 30): its right edge is at 820, where the docked panel's left edge
    // must be.
    layout.rect = win::Rect::FromSize(40, 30, 780, 580);
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    return layout;
  }

  COutputProfile profile_;
  skin::CMagDialog host_{HostLayout()};
  std::unique_ptr<CDlgSetting> panel_;
  std::vector<std::pair<int, int>> synced_;
};

TEST_F(RipSettingPanelTest, RowsFollowTheProfilesChoiceLists) {
  struct Case {
    const char* what;
    bool ownFiles;
    int format;
    Labels expected;
  };
  const Labels full = {"Video", "Video Codec", "Video Size", "Frame Rate", "Bitrate", "Max Bitrate",
                       "Buffer Size", "Level", "Aspect Ration"};
  // The test's own profile has no maxrate, buffer or level list, so those three rows are left out
  // and Aspect follows Bitrate directly.
  const Labels plain = {"Video", "Video Codec", "Video Size", "Frame Rate", "Bitrate", "Aspect Ration"};
  const Case cases[] = {
      {"iPod video", false, 0, full},
      {"audio only", false, kRipFormatAudioOnly, {}},
      {"no maximum rate, buffer size or level", true, 0, plain},
  };
  // Each case switches the profile source: its own small files or the shipped resource folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ownFiles) {
      UseProfileFiles(kPlainFormat, kPlainProfile);
    } else {
      SetProfileFolder(VELK_RESOURCES_DIR);
    }
    Load(c.format, 0);
    CDlgSetting& panel = Open();
    Labels expected = c.expected;
    // The audio-only case has no video labels, so its expectation is the audio rows alone.
    expected.insert(expected.end(), kAudioLabels.begin(), kAudioLabels.end());
    EXPECT_EQ(Shown(panel), expected);
    // For every row present, its entries match the profile's choice list one for one and its
    // selection is the profile's selected index; rows absent from the tree are skipped.
    for (int code = 1; code <= COutputProfile::kCodeCount; ++code) {
      const auto* row = panel.RowOf(code);
      if (!row) continue;
      EXPECT_EQ(row->GetCount(), static_cast<int>(profile_.Choices(code).size())) << code;
      EXPECT_EQ(row->GetCurSel(), profile_.Selected(code)) << code;
    }
    // Rows that are not in the tree stay out when asked to reload.
    for (int code : {kOptionMaxRate, kOptionBufferSize, kOptionLevel, kOptionVideoSize}) {
      if (panel.RowOf(code)) continue;
      EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 0, code), 1);
      EXPECT_EQ(panel.RowOf(code), nullptr);
      EXPECT_EQ(Shown(panel), expected);
    }
  }
}

// The text and mode follow the value's name, not its index: Pad is index 1 in the test's files and
// index 0 in the shipped ones, and both give kAspectPad.
TEST_F(RipSettingPanelTest, TheAspectTextNamesTheModeItsValueSets) {
  struct Case {
    bool ownFiles;  // "Stretch;Pad;Crop" there, "Pad;Stretch;Crop" in the shipped files
    int pick;
    int mode;
    const char* info;
  };
  const char* const pad = "Pad: full filled black color according to output size.";
  const char* const crop = "Crop: cut off spare part according to output size.";
  const char* const stretch = "Strech:full filled the whole frame according to output size.";
  const Case cases[] = {
      {true, 1, kAspectPad, pad},    {true, 2, kAspectCrop, crop},  {true, 0, kAspectStretch, stretch},
      {false, 0, kAspectPad, pad},   {false, 1, kAspectStretch, stretch}, {false, 2, kAspectCrop, crop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ownFiles ? "own files" : "shipped files") + ", value " + std::to_string(c.pick));
    if (c.ownFiles) {
      UseProfileFiles(kPlainFormat, kPlainProfile);
    } else {
      SetProfileFolder(VELK_RESOURCES_DIR);
    }
    Load(0, 0);
    CDlgSetting& panel = Open();
    auto* aspect = panel.RowOf(kOptionAspect);
    ASSERT_NE(aspect, nullptr);
    EXPECT_EQ(aspect->RowId(), 104);
    // The first text is the same whatever the default is, and its case differs from the text a
    // pick sets, so only a pick changes it to the exact strings above.
    EXPECT_EQ(aspect->InfoText(), "strech:full filled the whole frame according to output size.")
        << "until the value is first changed";
    Pick(panel, kOptionAspect, c.pick);
    EXPECT_EQ(aspect->InfoText(), c.info);
    EXPECT_EQ(profile_.AspectMode(), c.mode);
  }
}

TEST_F(RipSettingPanelTest, AChoiceSetsTheProfileAndTheMainWindowsQuickCombos) {
  Load(0, 0);  // bit rates 256 ... 2500, five audio bit rates
  CDlgSetting& panel = Open();
  synced_.clear();
  Pick(panel, kOptionVideoBitRate, 1);
  EXPECT_EQ(profile_.Settings().videoBitRate, 384);
  EXPECT_EQ(profile_.Selected(kOptionVideoBitRate), 1);
  // Picking index 1 (384) sets combo 1218 to 3: the quality selection is four minus the choice, so
  // the second bit rate shows as "Lower".
  EXPECT_EQ(synced_, (std::vector<std::pair<int, int>>{{1218, 3}})) << "\"Lower\"";

  synced_.clear();
  Pick(panel, kOptionVideoSize, 3);
  Pick(panel, kOptionAudioBitRate, 4);
  Pick(panel, kOptionAudioChannels, 0);
  Pick(panel, kOptionFrameRate, 3);  // no quick combo
  // Video size, audio bit rate and channels each sync their own combo; audio index 4 is the fifth
  // and highest rate, so 1219 gets 0, and the frame-rate pick adds nothing.
  EXPECT_EQ(synced_, (std::vector<std::pair<int, int>>{{1217, 3}, {1219, 0}, {1220, 0}}));
  EXPECT_EQ(profile_.Settings().width, 640);
  EXPECT_EQ(profile_.Settings().height, 480);
  EXPECT_EQ(profile_.Settings().audioBitRate, 192.0);
  EXPECT_EQ(profile_.Settings().channels, 1);
  EXPECT_EQ(profile_.Settings().frameRate, 25.0);
  EXPECT_EQ(profile_.Description(), "Output Video: MPEG-4 640x480, 384kbps ; Audio: AAC 192.0kbps 1 channels");

  // A bit rate above the fifth still shows as "Highest".
  synced_.clear();
  Pick(panel, kOptionVideoBitRate, 7);
  // Four minus index 7 is below zero, so the selection is held at 0, "Highest".
  EXPECT_EQ(synced_, (std::vector<std::pair<int, int>>{{1218, 0}}));
  EXPECT_EQ(profile_.Settings().videoBitRate, 2500);
}

TEST_F(RipSettingPanelTest, QualitySelectionsNeverNameABitRateTheProfileLacks) {
  struct Case {
    int selection;
    int choices;
    int choice;
  };
  // "Highest" 0 ... "Lowest" 4, over lists of one to thirteen bit rates.
  const Case cases[] = {
      {0, 5, 4}, {1, 5, 3}, {4, 5, 0}, {0, 13, 4}, {4, 13, 0}, {0, 3, 2}, {1, 3, 2},
      {2, 3, 2}, {3, 3, 1},  {0, 1, 0}, {4, 1, 0}, {0, 0, -1}, {-1, 5, -1}, {5, 5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QualityChoiceOf(c.selection, c.choices), c.choice) << c.selection << " of " << c.choices;
  }
  // Over every list length from 1 to 13, each valid selection maps inside the list and each choice
  // maps to a valid selection, so neither direction can name a missing entry.
  for (int choices = 1; choices <= 13; ++choices) {
    for (int selection = 0; selection < kQualityComboItems; ++selection) {
      const int choice = QualityChoiceOf(selection, choices);
      EXPECT_TRUE(choice >= 0 && choice < choices) << selection << " of " << choices;
    }
    for (int choice = 0; choice < choices; ++choice) {
      const int selection = QualitySelectionOf(choice);
      EXPECT_TRUE(selection >= 0 && selection < kQualityComboItems) << choice;
    }
  }
  EXPECT_EQ(QualitySelectionOf(-1), -1);
}

TEST_F(RipSettingPanelTest, ReloadsARowAndRebuildsOnRequest) {
  Load(0, 0);
  CDlgSetting& panel = Open();
  ASSERT_NE(panel.RowOf(kOptionVideoSize), nullptr);
  EXPECT_EQ(panel.RowOf(kOptionVideoSize)->RowId(), 101);
  // A quick combo changed the choice behind the panel's back.
  profile_.SetChoice(kOptionVideoSize, 2);
  profile_.SetChoice(kOptionAudioBitRate, 0);
  // wParam 0 with a code in lParam reloads that row alone from the profile's current choice.
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 0, kOptionVideoSize), 1);
  EXPECT_EQ(panel.RowOf(kOptionVideoSize)->GetCurSel(), 2);
  EXPECT_NE(panel.RowOf(kOptionAudioBitRate)->GetCurSel(), 0) << "only the row asked for";
  // With lParam 0 every row is reloaded, which brings the audio row to the choice set above.
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 0, 0), 1);
  EXPECT_EQ(panel.RowOf(kOptionAudioBitRate)->GetCurSel(), 0) << "0 reloads every row";
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 7, 0), 1);
  EXPECT_TRUE(synced_.empty()) << "reloads tell the main window nothing";

  // The picker chose the audio format: the rebuilt tree is the audio one.
  Load(kRipFormatAudioOnly, 0);
  // wParam 1 rebuilds the whole tree from the profile now loaded, so the video rows vanish and
  // only the audio rows remain.
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 1, 0), 1);
  EXPECT_EQ(panel.RowOf(kOptionVideoSize), nullptr);
  EXPECT_EQ(Shown(panel), kAudioLabels);
}

TEST_F(RipSettingPanelTest, ShowingItDocksItFlushAgainstTheHostsRightEdge) {
  Load(0, 0);
  CDlgSetting& panel = Open();
  auto expectFlush = [&](const char* when) {
    const win::Rect host = win::GetWindowRect(host_.Handle());
    const win::Rect rect = win::GetWindowRect(panel.Handle());
    // Flush means sharing the host's top and bottom and starting at its right edge: 820, 30 to 610
    // when opened, and 1080, 120 to 700 after the host moves to (300, 120).
    EXPECT_EQ(rect.left, host.right) << when;
    EXPECT_EQ(rect.top, host.top) << when;
    EXPECT_EQ(rect.Width(), CDlgSetting::kWidth) << when;
    EXPECT_EQ(rect.bottom, host.bottom) << when;
  };
  expectFlush("opened");
  EXPECT_TRUE(SaveShot(panel.Handle(), "rip_settings_panel.png"));

  // The host moves while the panel is hidden, then shows it again.
  panel.Toggle();
  AppTest::Pump();
  EXPECT_FALSE(panel.IsShown());
  // Both moves happen while the panel is hidden, so showing it again must place it afresh rather
  // than keep either position.
  win::MoveWindow(host_.Handle(), 300, 120, 780, 580);
  // The panel was also pushed somewhere else meanwhile.
  win::MoveWindow(panel.Handle(), 10, 10, 100, 100);
  panel.Toggle();
  AppTest::Pump();
  EXPECT_TRUE(panel.IsShown());
  expectFlush("shown after the host moved");
}

TEST_F(RipSettingPanelTest, KeysAndCloseRequestsLeaveItOpenItsCloseButtonHidesIt) {
  Load(0, 0);
  CDlgSetting& panel = Open();
  win::SetFocus(panel.Handle());
  // Escape, Return and a WM_CLOSE must all leave the panel shown; only its own close button hides
  // it.
  AppTest::Key(win::VK_ESCAPE);
  AppTest::Key(win::VK_RETURN);
  panel.Send(win::WM_CLOSE, 0, 0);
  AppTest::Pump();
  EXPECT_TRUE(panel.IsShown());
  AppTest::ClickWindow(panel.Item(CDlgSetting::kCloseId));
  AppTest::Pump();
  EXPECT_FALSE(panel.IsShown());
  EXPECT_TRUE(synced_.empty());
}

}  // namespace
