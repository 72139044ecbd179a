/*
 * Tests for CSettingDlg, the settings panel docked to the right of a host dialog, which reads and
 * writes the global CurrentJob, JobList, CurrentJobIndex and ProfileOptionLists. The fixture
 * points XDG_CONFIG_HOME at a temporary folder, sets the skin and profile folders, empties the job
 * list and loads profile 0 of category 0 before creating the host; TearDown puts all of these
 * back. Tests open the panel with Open, choose entries with Pick, and send WM_SETTINGS_PANEL with
 * wParam 0 and an option code to reload one row, or with wParam 1 to rebuild from the current job.
 * They then check the jobs, the working copy and the quick-combo callback.
 */
#include "converter/setting_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "engine/profile_applier.h"
#include "platform/win/drawing/skin_resources.h"
#include "tests/companions/shots.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Row ids the panel is expected to give the video size and aspect rows, checked through RowId()
// rather than through option codes.
constexpr int kRowVideoSize = 101;
constexpr int kRowAspect = 104;

class SettingPanelTest : public AppTest {
 protected:
  // The previous XDG_CONFIG_HOME is kept only when it is set, and TearDown unsets the variable
  // when nothing was kept.
  void SetUp() override {
    AppTest::SetUp();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config) previousConfig_ = config;
    setenv("XDG_CONFIG_HOME", configFolder_.Path().c_str(), 1);
    win::SetSkinFolder(std::string(VELK_RESOURCES_DIR) + "/skin/converter");
    SetProfileFolder(std::string(VELK_RESOURCES_DIR) + "/");
    // Every test starts with no jobs and no current index, and with category 0's first profile
    // loaded into CurrentJob and ProfileOptionLists.
    JobList.RemoveAll();
    CurrentJobIndex = -1;
    LoadProfile(0, 0);
    ASSERT_TRUE(host_.CreateModeless());
  }
  void TearDown() override {
    // The panel is destroyed before its host window, the reverse of the order in which Open docks
    // it.
    panel_.reset();
    host_.DestroyWindow();
    JobList.RemoveAll();
    CurrentJobIndex = -1;
    // Resetting the shared globals keeps one test's job or profile from leaking into the next.
    CurrentJob = CONVERT_PARAM();
    CurrentCategory = 0;
    CurrentProfileIndex = 0;
    SetProfileFolder("");
    if (previousConfig_.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", previousConfig_.c_str(), 1);
    }
    AppTest::TearDown();
  }

  // CurrentCategory is set before the load, which takes no category argument. Applying every
  // option (kOptionAll) then makes CurrentJob hold the values of the profile's selected entries.
  static void LoadProfile(int category, int profile) {
    CurrentCategory = category;
    CurrentProfileIndex = profile;
    LoadDeviceProfiles(ProfileOptionLists, CurrentJob, profile);
    ApplyProfileOptions(CurrentJob, ProfileOptionLists, kOptionAll);
  }

  // Two jobs made from the loaded profile, the second one current.
  static void AddTwoJobs() {
    // Both jobs are copies of CurrentJob that differ only in sourcePath. Append returns the new
    // index, so the second job becomes current at index 1.
    CONVERT_PARAM first = CurrentJob;
    first.sourcePath = "/videos/first.avi";
    CONVERT_PARAM second = CurrentJob;
    second.sourcePath = "/videos/second.avi";
    JobList.Append(first);
    CurrentJobIndex = JobList.Append(second);
  }

  // Each call replaces panel_, destroying any panel a loop opened before. The panel is docked on
  // the host's right, shown, and pumped so that callers see its settled state.
  CSettingDlg& Open(CSettingDlg::Ports ports = {}) {
    panel_ = std::make_unique<CSettingDlg>(host_.Handle(), std::move(ports));
    EXPECT_TRUE(panel_->CreateModeless(host_.Handle()));
    host_.AddCompanion(panel_.get(), true, skin::CMagDialog::kRight);
    win::ShowWindow(panel_->Handle(), win::SW_SHOW);
    Pump();
    return *panel_;
  }

  // What a pick in the row's drop-down does: the selection, then the
  // row's commit, which notifies the panel.
  static void Pick(CSettingDlg& panel, int code, int index) {
    // RowOf gives null for an option the tree has no row for, such as a video option in an
    // audio-only profile.
    skin::COptionTreeItemComboBox* row = panel.RowOf(code);
    ASSERT_NE(row, nullptr) << "option " << code;
    row->SetCurSel(index);
    row->CommitChanges();
    Pump();
  }

  // The labels include the group headings "Video" and "Audio" as well as the option rows.
  static std::vector<std::string> ShownLabels(CSettingDlg& panel) {
    std::vector<std::string> labels;
    for (app::OptionTreeItem* row : panel.Tree().ShownRows()) labels.push_back(row->Label());
    return labels;
  }

  TempFolder configFolder_;
  std::string previousConfig_;
  // An 800×530 popup at (60, 40). The docking test compares the panel's height with this window's
  // height.
  static app::DialogLayout MainWindowLayout() {
    app::DialogLayout layout;
    layout.rect = win::Rect::FromSize(60, 40, 800, 530);
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    return layout;
  }
  // The layout is fixed when the fixture is constructed; the window itself is created in SetUp.
  skin::CMagDialog host_{MainWindowLayout()};
  std::unique_ptr<CSettingDlg> panel_;
};

TEST_F(SettingPanelTest, RowsFollowTheProfilesOptionLists) {
  struct Case {
    int category;
    int profile;
  };
  // An iPod video profile, a RealMedia one, and an audio-only profile.
  for (const Case& c : {Case{0, 0}, Case{11, 0}, Case{14, 0}}) {
    LoadProfile(c.category, c.profile);
    CSettingDlg& panel = Open();
    std::vector<std::string> expected;
    if (!ProfileOptionLists.ValuesOf(kOptionVideoCodec).empty()) {
      expected = {"Video", "Video Codec", "Video Size", "Frame Rate", "Bitrate"};
      if (!ProfileOptionLists.ValuesOf(kOptionMaxRate).empty()) expected.push_back("Max Bitrate");
      if (!ProfileOptionLists.ValuesOf(kOptionBufferSize).empty()) expected.push_back("Buffer Size");
      if (!ProfileOptionLists.ValuesOf(kOptionLevel).empty()) expected.push_back("Level");
      expected.push_back("Aspect Ration");
    }
    for (const char* label : {"Audio", "Audio Codec", "Bitrate", "Channel", "Sample", "Volume"}) expected.push_back(label);
    EXPECT_EQ(ShownLabels(panel), expected) << "category " << c.category;
    // Each row offers its list with the profile's selection.
    for (int code = 1; code <= kOptionCount; ++code) {
      const auto* row = panel.RowOf(code);
      if (!row) continue;
      EXPECT_EQ(row->GetCount(), static_cast<int>(ProfileOptionLists.ValuesOf(code).size())) << code;
      EXPECT_EQ(row->GetCurSel(), ProfileOptionLists.SelectionOf(code)) << code;
    }
    // Category 14 is the audio-only profile, so it has no video size row.
    if (c.category == 14) {
      EXPECT_EQ(panel.RowOf(kOptionVideoSize), nullptr);
      // Reloading a video row of an audio-only tree leaves it alone.
      EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 0, kOptionVideoSize), 1);
      EXPECT_EQ(ShownLabels(panel), expected);
    }
  }
}

TEST_F(SettingPanelTest, AChoiceChangesTheCurrentJobOnlyAndKeepsTheQuickCombosInStep) {
  AddTwoJobs();
  std::vector<std::pair<int, int>> synced;
  // The second port records each (combo, index) call the panel makes to keep the main window's
  // quick combos in step.
  CSettingDlg& panel = Open({{}, [&](int combo, int index) { synced.push_back({combo, index}); }});
  const CONVERT_PARAM firstBefore = JobList.At(0);

  const auto& sizes = ProfileOptionLists.ValuesOf(kOptionVideoSize);
  const auto& rates = ProfileOptionLists.ValuesOf(kOptionAudioBitRate);
  ASSERT_GE(sizes.size(), 2u);
  ASSERT_GE(rates.size(), 2u);
  // The entry after the current selection, wrapping around. A selection of 3 in a list of 4 gives
  // (3 + 1) % 4 = 0, so with at least two entries the pick always differs from the current one.
  const int size = (ProfileOptionLists.SelectionOf(kOptionVideoSize) + 1) % static_cast<int>(sizes.size());
  const int rate = (ProfileOptionLists.SelectionOf(kOptionAudioBitRate) + 1) % static_cast<int>(rates.size());
  Pick(panel, kOptionVideoSize, size);
  Pick(panel, kOptionAudioBitRate, rate);

  const CONVERT_PARAM& changed = JobList.At(1);
  const std::string& sizeText = sizes[size];
  // The size text has the form "WxH". For "320x240" the width is read before the 'x' (320) and the
  // height after it (240).
  EXPECT_EQ(changed.outputWidth, std::stoi(sizeText.substr(0, sizeText.find('x'))));
  EXPECT_EQ(changed.outputHeight, std::stoi(sizeText.substr(sizeText.find('x') + 1)));
  EXPECT_DOUBLE_EQ(changed.audioBitRate, std::stod(rates[rate]));
  EXPECT_EQ(changed.sourcePath, "/videos/second.avi") << "no other job's values mixed in";
  EXPECT_EQ(JobList.At(0).outputWidth, firstBefore.outputWidth);
  EXPECT_DOUBLE_EQ(JobList.At(0).audioBitRate, firstBefore.audioBitRate);
  // The expected calls go to combos 1122 and 1123, and the audio bitrate index arrives mirrored as
  // 4 - rate, so rate 1 is reported as 3.
  EXPECT_EQ(synced, (std::vector<std::pair<int, int>>{{1122, size}, {1123, 4 - rate}}));
}

TEST_F(SettingPanelTest, ARunningJobKeepsTheRecordItStartedWith) {
  AddTwoJobs();
  // The first port, returning true here, marks a job as running. The picked bitrate must then
  // reach CurrentJob but leave JobList.At(1) as it was.
  CSettingDlg& panel = Open({[] { return true; }, {}});
  const CONVERT_PARAM before = JobList.At(1);
  const int rate = (ProfileOptionLists.SelectionOf(kOptionAudioBitRate) + 1) %
                   static_cast<int>(ProfileOptionLists.ValuesOf(kOptionAudioBitRate).size());
  Pick(panel, kOptionAudioBitRate, rate);
  EXPECT_DOUBLE_EQ(JobList.At(1).audioBitRate, before.audioBitRate);
  EXPECT_DOUBLE_EQ(CurrentJob.audioBitRate, std::stod(ProfileOptionLists.ValuesOf(kOptionAudioBitRate)[rate]));
}

TEST_F(SettingPanelTest, WithoutAJobOrWithAStaleIndexOnlyTheWorkingCopyChanges) {
  // An index of -1 means there is no job; 7 is past the two jobs that are added, a stale index. In
  // both cases only CurrentJob and the selection may change.
  for (int index : {-1, 7}) {
    JobList.RemoveAll();
    if (index == 7) AddTwoJobs();
    CurrentJobIndex = index;
    const std::vector<CONVERT_PARAM> before = index == 7 ? std::vector<CONVERT_PARAM>{JobList.At(0), JobList.At(1)}
                                                         : std::vector<CONVERT_PARAM>{};
    CSettingDlg& panel = Open();
    const int rate = (ProfileOptionLists.SelectionOf(kOptionAudioBitRate) + 1) %
                     static_cast<int>(ProfileOptionLists.ValuesOf(kOptionAudioBitRate).size());
    Pick(panel, kOptionAudioBitRate, rate);
    EXPECT_EQ(ProfileOptionLists.SelectionOf(kOptionAudioBitRate), rate);
    EXPECT_DOUBLE_EQ(CurrentJob.audioBitRate, std::stod(ProfileOptionLists.ValuesOf(kOptionAudioBitRate)[rate]));
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_DOUBLE_EQ(JobList.At(static_cast<int>(i)).audioBitRate, before[i].audioBitRate);
    }
  }
}

TEST_F(SettingPanelTest, TheAspectRowsHelpNamesTheModeOfTheChosenValue) {
  // These texts are compared exactly, spelling included.
  const char* const kStretch = "Strech:full filled the whole frame according to output size.";
  const char* const kPad = "Pad: full filled black color according to output size.";
  const char* const kCrop = "Crop: cut off spare part according to output size.";
  struct Case {
    std::vector<std::string> values;
    std::vector<const char*> shown;  // after picking each entry in turn
  };
  const Case cases[] = {
      // The shipped order: the text goes by the value's name, not its place.
      {{"Pad", "Stretch", "Crop"}, {kPad, kStretch, kCrop}},
      {{"Crop", " Stretch ", "Pad"}, {kCrop, kStretch, kPad}},
      // An unknown name goes by its place; past the third there is no text to show.
      {{"Crop", "Wide", "Fill", "Zoom"}, {kCrop, kPad, kCrop, kCrop}},
  };
  ASSERT_EQ(ProfileOptionLists.ValuesOf(kOptionAspect), (std::vector<std::string>{"Pad", "Stretch", "Crop"}))
      << "the shipped profile's list";
  for (const Case& c : cases) {
    // The test overwrites the global aspect list, and the row that Open builds takes its entries
    // from it.
    ProfileOptionLists.ValuesOf(kOptionAspect) = c.values;
    CSettingDlg& panel = Open();
    auto* aspect = panel.RowOf(kOptionAspect);
    ASSERT_NE(aspect, nullptr);
    EXPECT_EQ(aspect->RowId(), kRowAspect);
    // Before any pick, the help text starts with a lowercase "strech:", which is not the same text
    // as kStretch.
    EXPECT_EQ(aspect->InfoText().rfind("strech:", 0), 0u) << "before any change";
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      Pick(panel, kOptionAspect, static_cast<int>(i));
      EXPECT_EQ(aspect->InfoText(), c.shown[i]) << "'" << c.values[i] << "' at " << i;
    }
  }
}

// The fields applying one option may write.
auto OptionFields(const CONVERT_PARAM& job) {
  // A tuple lets a single EXPECT_EQ compare all these fields at once.
  return std::make_tuple(job.videoCodec, job.outputWidth, job.outputHeight, job.outputSizeText, job.frameRate,
                         job.videoBitRate, job.aspectMode, job.audioCodec, job.container, job.audioBitRate,
                         job.sampleRate, job.channels, job.volume);
}

// Every entry of every list of every shipped profile: after applying it,
// the entry the panel selects for the job gives the job the values it holds.
TEST_F(SettingPanelTest, TheEntryShownForAJobGivesItTheValuesItHolds) {
  // For each entry i, the test applies it to a copy of the profile's job and asks which entry the
  // panel would show for the result. Reapplying that shown entry must leave the fields unchanged.
  // The counter proves the loops ran at least once.
  int entries = 0;
  for (int category = 0; category < kCategoryCount; ++category) {
    CurrentCategory = category;
    // Profile 0 of the category is loaded only to fill ProfileNameList, whose size gives the
    // number of profiles in the category.
    LoadDeviceProfiles(ProfileOptionLists, CurrentJob, 0);
    const int profiles = static_cast<int>(ProfileNameList.size());
    for (int profile = 0; profile < profiles; ++profile) {
      LoadProfile(category, profile);
      const CONVERT_PARAM made = CurrentJob;
      for (int code = 1; code <= kOptionCount; ++code) {
        const auto& values = ProfileOptionLists.ValuesOf(code);
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
          SCOPED_TRACE(std::to_string(category) + "/" + std::to_string(profile) + " option " + std::to_string(code) +
                       " '" + values[static_cast<std::size_t>(i)] + "'");
          // The entry is chosen in a copy, so that ProfileOptionIndexOfJob searches the loaded
          // profile's own selections and lists.
          ProfileOptionListsRecord chosen = ProfileOptionLists;
          chosen.SelectionOf(code) = i;
          CONVERT_PARAM job = made;
          ApplyProfileOptions(job, chosen, code);
          const int shown = ProfileOptionIndexOfJob(job, ProfileOptionLists, code);
          ++entries;
          // A negative result means that no entry of the list matches the job's values.
          if (shown < 0) {
            // Only an entry that wrote nothing, to a value no entry gives, selects nothing.
            EXPECT_EQ(OptionFields(job), OptionFields(made));
            continue;
          }
          ASSERT_LT(shown, static_cast<int>(values.size()));
          ProfileOptionListsRecord again = ProfileOptionLists;
          again.SelectionOf(code) = shown;
          CONVERT_PARAM reapplied = job;
          ApplyProfileOptions(reapplied, again, code);
          EXPECT_EQ(OptionFields(reapplied), OptionFields(job)) << "shows entry " << shown;
        }
      }
    }
  }
  EXPECT_GT(entries, 0);
}

TEST_F(SettingPanelTest, TheRowsShowTheCurrentJobsOwnValuesNothingForOneTheListLacks) {
  AddTwoJobs();
  const auto& sizes = ProfileOptionLists.ValuesOf(kOptionVideoSize);
  const auto& rates = ProfileOptionLists.ValuesOf(kOptionAudioBitRate);
  ASSERT_GE(sizes.size(), 2u);
  ASSERT_GE(rates.size(), 2u);
  const int size = (ProfileOptionLists.SelectionOf(kOptionVideoSize) + 1) % static_cast<int>(sizes.size());
  const int rate = (ProfileOptionLists.SelectionOf(kOptionAudioBitRate) + 1) % static_cast<int>(rates.size());
  // The first job was given other values than the profile's choices.
  ProfileOptionListsRecord other = ProfileOptionLists;
  other.SelectionOf(kOptionVideoSize) = size;
  other.SelectionOf(kOptionAudioBitRate) = rate;
  ApplyProfileOptions(JobList.At(0), other, kOptionVideoSize);
  ApplyProfileOptions(JobList.At(0), other, kOptionAudioBitRate);
  // The second holds a sample rate the list does not offer.
  JobList.At(1).sampleRate = 12345;

  CSettingDlg& panel = Open();
  // The current job is the second one, which was made from the profile, so its size row shows the
  // profile's selection.
  EXPECT_EQ(panel.RowOf(kOptionVideoSize)->GetCurSel(), ProfileOptionLists.SelectionOf(kOptionVideoSize));
  EXPECT_EQ(panel.RowOf(kOptionSampleRate)->GetCurSel(), -1);
  CurrentJobIndex = 0;
  // wParam 1 rebuilds the rows from job 0, the new current job. Its sample rate matches the
  // profile's selection, unlike job 1's.
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 1, 0), 1);
  EXPECT_EQ(panel.RowOf(kOptionVideoSize)->GetCurSel(), size);
  EXPECT_EQ(panel.RowOf(kOptionAudioBitRate)->GetCurSel(), rate);
  EXPECT_EQ(panel.RowOf(kOptionSampleRate)->GetCurSel(), ProfileOptionLists.SelectionOf(kOptionSampleRate));
  // A stale index or none: the profile's choices, and nothing raised.
  for (int index : {-1, 2, 99}) {
    CurrentJobIndex = index;
    EXPECT_NO_THROW(panel.Send(WM_SETTINGS_PANEL, 1, 0));
    EXPECT_NO_THROW(panel.Send(WM_SETTINGS_PANEL, 0, 0));
    for (int code = 1; code <= kOptionCount; ++code) {
      if (const auto* row = panel.RowOf(code)) {
        EXPECT_EQ(row->GetCurSel(), ProfileOptionLists.SelectionOf(code)) << code;
      }
    }
  }
}

TEST_F(SettingPanelTest, ReloadAndRebuildOnRequest) {
  CSettingDlg& panel = Open();
  ASSERT_NE(panel.RowOf(kOptionVideoSize), nullptr);
  EXPECT_EQ(panel.RowOf(kOptionVideoSize)->RowId(), kRowVideoSize);
  // The state machine changed a selection behind the panel's back.
  ProfileOptionLists.SelectionOf(kOptionVideoSize) = 1;
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 0, kOptionVideoSize), 1);
  EXPECT_EQ(panel.RowOf(kOptionVideoSize)->GetCurSel(), 1);
  // An unrecognised wParam such as 9 still returns 1.
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 9, 0), 1);
  // A new profile: the rebuilt tree is the audio-only one.
  LoadProfile(14, 0);
  EXPECT_EQ(panel.Send(WM_SETTINGS_PANEL, 1, 0), 1);
  EXPECT_EQ(panel.RowOf(kOptionVideoSize), nullptr);
  EXPECT_NE(panel.RowOf(kOptionAudioBitRate), nullptr);
}

TEST_F(SettingPanelTest, DockedBesideTheOwnerKeysDoNotCloseItTheCloseButtonDoes) {
  CSettingDlg& panel = Open();
  const win::Rect owner = win::GetWindowRect(host_.Handle());
  const win::Rect rect = win::GetWindowRect(panel.Handle());
  // Docked: the panel's left edge is at the owner's right edge, with the same top and height and
  // the fixed width kWidth.
  EXPECT_EQ(rect.left, owner.right);
  EXPECT_EQ(rect.top, owner.top);
  EXPECT_EQ(rect.Width(), CSettingDlg::kWidth);
  EXPECT_EQ(rect.Height(), owner.Height());
  EXPECT_TRUE(SaveShot(panel.Handle(), "panel.png"));

  win::SetFocus(panel.Handle());
  // Neither Escape nor Return may hide the panel; only the close button does.
  Key(win::VK_ESCAPE);
  Key(win::VK_RETURN);
  Pump();
  EXPECT_TRUE(win::IsWindowVisible(panel.Handle()));
  ClickWindow(panel.Item(CSettingDlg::kCloseId));
  Pump();
  EXPECT_FALSE(win::IsWindowVisible(panel.Handle()));
}

}  // namespace
