// Remove, Clear and the quick option combos beside the title list, and
// what they may not do while titles are ripped.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ripper/title_range_fixture.h"

namespace {

TEST_F(TitleRangeTest, RemoveTakesTheCurrentRowAndTheCurrentRowStaysOnTheList) {
  OpenAndList({{{0, 30, 0, 0}, 3, {}, {}}, {{0, 3, 10, 0}, 2, {}, {}}, {{0, 4, 0, 0}, 1, {}, {}}});
  // The range logic is made only after the three titles are listed, and it shares the logic, list,
  // controls, range and prompts fakes that the assertions below read.
  ranges = std::make_unique<TitleRangeLogic>(*logic, list, controls, range, prompts);
  ASSERT_EQ(logic->RowCount(), 3);

  // The middle row: the row below takes its place and becomes current.
  ranges->SelectTitleRow(1);
  // Row 1 holds DVD title 2, so removing it leaves DVD titles 1 and 3, at rows 0 and 1.
  ranges->OnRemove();
  ASSERT_EQ(logic->RowCount(), 2);
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(logic->Row(1).dvdTitle, 3) << "records and rows stay in step";
  // The row's file name follows its DVD title number, not its position, so it reads 003 although
  // the row is now second.
  EXPECT_EQ(list.rows[1].text.name, "Title_003.mp4");
  EXPECT_EQ(logic->State().currentRow.load(), 1);
  // The new current row is the third title, {0, 4, 0, 0}, four minutes long, so the range maximum
  // is 240 seconds.
  EXPECT_EQ(range.maximum, 240) << "the range shown is the new current row's";

  // The last row: the current row moves up, never past the end.
  ranges->OnRemove();
  EXPECT_EQ(logic->RowCount(), 1);
  EXPECT_EQ(logic->State().currentRow.load(), 0);
  EXPECT_EQ(list.selected, 0);
  // The last row goes: the list is empty, the current row becomes -1, and the audio combo is
  // emptied instead of showing a stale row's tracks.
  ranges->OnRemove();
  EXPECT_EQ(logic->RowCount(), 0);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(logic->State().currentRow.load(), -1);
  EXPECT_TRUE(controls.combos[rip_ids::kAudioCombo].first.empty());
  ranges->OnRemove();  // nothing left: nothing happens
  // An empty list asks nothing of the user; a warning box appears only for a refusal during
  // ripping, as checked in the test further down.
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_NE(logic->Core(), nullptr) << "Remove keeps the disc";
}

TEST_F(TitleRangeTest, ClearStopsAndReleasesTheDiscAndTheNextOpenBuildsANewList) {
  Listed();
  ranges->OnClear();
  EXPECT_EQ(logic->Core(), nullptr);
  EXPECT_EQ(logic->RowCount(), 0);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(logic->State().currentRow.load(), -1);
  EXPECT_EQ(logic->State().discReady.load(), 0) << "no click reaches a list that is gone";
  EXPECT_FALSE(logic->ListBuilt());
  EXPECT_TRUE(controls.startupPicture);
  EXPECT_FALSE(controls.Shown(rip_ids::kVideoHost));
  EXPECT_FALSE(controls.Shown(rip_ids::kTitleList));
  // While the startup picture shows, the video host is placed at this rectangle and both it and
  // the title list are hidden.
  EXPECT_EQ(controls.moved[rip_ids::kVideoHost], (win::Rect{14, 78, 564, 400}));
  ranges->OnClear();  // twice is harmless

  // Opened again: the list is built from scratch.
  logic->ReloadDvdSource(kReloadBuildList);
  ASSERT_NE(logic->Core(), nullptr);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }));
  EXPECT_EQ(logic->RowCount(), 2);
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(logic->State().currentRow.load(), 0);
}

TEST_F(TitleRangeTest, EachDiscOpenedGetsItsOwnList) {
  Listed();
  ASSERT_EQ(list.RowCount(), 2);
  // Another disc in the drive: one title more.
  std::vector<FakeTitle> titles = FixtureLikeTitles();
  titles.push_back({{0, 5, 0, 0}, 1, {}, {}});
  // The old fake disc is destroyed before a new one is made on the same source state, with one
  // more title than the fixture's.
  disc.reset();
  disc = std::make_unique<FakeDisc>(source.state, std::move(titles), 1);
  logic->ReloadDvdSource(kReloadBuildList);
  // A build-list reload empties the view at once, while the new disc is still opening; compare the
  // same reload made during a queue below, which leaves the rows alone.
  EXPECT_EQ(list.RowCount(), 0) << "the last disc's rows go at once";
  EXPECT_EQ(logic->State().discReady.load(), 0);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }));
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(logic->RowCount(), 3);
  // Row 2 holds DVD title 4, the title just added, so the rows follow the new disc's titles.
  EXPECT_EQ(logic->Row(2).dvdTitle, 4);
}

TEST_F(TitleRangeTest, RemoveAndClearAreRefusedWhileTheQueueRunsAndWhileATitleIsRipped) {
  Listed();
  // Only row 1 is checked, so the queue rips that one row, over the one to six second range set
  // next.
  list.CheckOnly({1});
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 6, 0}));
  ranges->SelectTitleRow(1);
  StartQueueAt(1);  // the disc is being reopened for the row
  // Each refusal must raise its own warning and leave the records, the view rows and the open disc
  // as they were.
  const auto refusedBoth = [&](const char* when) {
    prompts.boxes.clear();
    ranges->OnRemove();
    ranges->OnClear();
    ASSERT_EQ(prompts.boxes.size(), 2u) << when;
    EXPECT_EQ(prompts.boxes[0], "warning: A title cannot be removed while titles are being ripped. Stop the ripping first.");
    EXPECT_EQ(prompts.boxes[1],
              "warning: The title list cannot be cleared while titles are being ripped. Stop the ripping first.");
    EXPECT_EQ(logic->RowCount(), 2) << when;
    EXPECT_EQ(list.RowCount(), 2) << when;
    EXPECT_NE(logic->Core(), nullptr) << when;
  };
  refusedBoth("between titles");
  // Neither a play reload nor a build-list reload replaces the reload the queue started, and the
  // build-list one does not empty the rows here.
  logic->ReloadDvdSource(kReloadPlayRow);
  logic->ReloadDvdSource(kReloadBuildList);
  EXPECT_EQ(logic->State().pendingReloadAction.load(), kReloadRipRow) << "no other reopen takes the queue's place";
  EXPECT_EQ(list.RowCount(), 2);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  refusedBoth("during the rip");
  // The logic refuses these calls directly too, not only through the range logic's handlers.
  EXPECT_FALSE(logic->CloseDisc());
  EXPECT_FALSE(logic->RemoveRow(0));
  // Data is delivered on stream 0 and the fake disc is ticked to the recorded rip end, so that the
  // rip of row 1 runs to its end.
  Deliver(0, 5 * 25);
  disc->Tick(logic->State().ripEnd.load());
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  EXPECT_EQ(list.StatusText(1), "Complete") << "the rip went on undisturbed";
  prompts.boxes.clear();
  // Once the queue has stopped, Remove works again with no warning box.
  ranges->OnRemove();
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_EQ(logic->RowCount(), 1) << "allowed again once the queue has ended";
}

TEST_F(TitleRangeTest, QuickCombosSetTheProfilesChoicesAtOnceAndTellAVisiblePanel) {
  Listed();
  COutputProfile& profile = logic->Profile();
  const struct {
    int combo, selection, code, index;
  } cases[] = {
      {rip_ids::kVideoQualityCombo, 0, kOptionVideoBitRate, 4},  // "Highest"
      {rip_ids::kVideoQualityCombo, 1, kOptionVideoBitRate, 3},
      {rip_ids::kVideoQualityCombo, 4, kOptionVideoBitRate, 0},  // "Lowest"
      {rip_ids::kAudioQualityCombo, 0, kOptionAudioBitRate, 4},
      {rip_ids::kAudioQualityCombo, 3, kOptionAudioBitRate, 1},
      {rip_ids::kVideoSizeCombo, 3, kOptionVideoSize, 3},
      {rip_ids::kAudioChannelsCombo, 0, kOptionAudioChannels, 0},
      {rip_ids::kAudioChannelsCombo, 1, kOptionAudioChannels, 1},
  };
  // With the options panel visible, each quick choice sends it exactly one message, {0, option
  // code}.
  controls.panelVisible = true;
  // The quality combos run in reverse: profile index = 4 - selection, so "Highest" (0) is index 4
  // and selection 3 is index 1. The size and channel combos map one to one.
  for (const auto& c : cases) {
    controls.panelMessages.clear();
    ranges->OnQuickCombo(c.combo, c.selection);
    EXPECT_EQ(profile.Selected(c.code), c.index) << c.combo << "/" << c.selection;
    EXPECT_EQ(controls.panelMessages, (std::vector<std::pair<int, int>>{{0, c.code}})) << c.combo;
  }
  // Applied at once: the encoder values follow.
  ranges->OnQuickCombo(rip_ids::kVideoQualityCombo, 0);
  // Index 4 of the video bit rates gives 1000 and index 0 gives 256 in the encoder settings.
  EXPECT_EQ(profile.Settings().videoBitRate, 1000);
  ranges->OnQuickCombo(rip_ids::kVideoQualityCombo, 4);
  EXPECT_EQ(profile.Settings().videoBitRate, 256);
  ranges->OnQuickCombo(rip_ids::kVideoSizeCombo, 1);
  EXPECT_EQ(profile.Settings().width, 376);
  ranges->OnQuickCombo(rip_ids::kAudioChannelsCombo, 0);
  EXPECT_EQ(profile.Settings().channels, 1);

  controls.panelVisible = false;
  controls.panelMessages.clear();
  ranges->OnQuickCombo(rip_ids::kAudioQualityCombo, 2);
  EXPECT_TRUE(controls.panelMessages.empty()) << "a hidden panel is not told";
  // A selection of -1 changes nothing: the audio bit rate stays at index 2, set by selection 2
  // just before (4 - 2 = 2).
  ranges->OnQuickCombo(rip_ids::kAudioQualityCombo, -1);  // no selection
  EXPECT_EQ(profile.Selected(kOptionAudioBitRate), 2);

  // The values read back are combo selections, not profile indices: video quality index 0 shows as
  // selection 4, and audio index 2 shows as 2.
  const QuickOptionCombos shown = TitleRangeLogic::QuickCombosFor(profile);
  EXPECT_EQ(shown.videoSizes.size(), 4u);
  EXPECT_EQ(shown.videoSize, 1);
  EXPECT_EQ(shown.videoQuality, 4);
  EXPECT_EQ(shown.audioQuality, 2);
  EXPECT_EQ(shown.audioChannels, 0);
}

// One format entry whose profile points at the short_set data list defined below.
const char* kShortFormats = R"(<?xml version="1.0"?>
<xml><datalist>
  <ipod>
    <profile name="Short lists" datalist="short_set" format="mp4"/>
  </ipod>
</datalist></xml>)";

// Only two video bit rates and three audio bit rates, fewer than the five quality steps of the
// combos.
const char* kShortProfiles = R"(<?xml version="1.0"?>
<xml><datalist>
  <short_set>
    <vcodec default="0">H.264</vcodec>
    <vsize default="0">320x240</vsize>
    <vbitrate default="0">300;600</vbitrate>
    <acodec default="0">AAC</acodec>
    <achannel default="1">Mono;Stereo</achannel>
    <abitrate default="0">64;96;128</abitrate>
    <asample default="0">44100</asample>
  </short_set>
</datalist></xml>)";

TEST_F(TitleRangeTest, HighestAndHigherNeverPickABitRateTheProfileDoesNotHave) {
  UseProfileFiles(kShortFormats, kShortProfiles);
  settings.profile = 0;
  Make();
  ranges = std::make_unique<TitleRangeLogic>(*logic, list, controls, range, prompts);
  COutputProfile& profile = logic->Profile();
  ASSERT_EQ(profile.Choices(kOptionVideoBitRate).size(), 2u);
  const struct {
    int combo, selection, code, index;
    int bitRate;
  } cases[] = {
      {rip_ids::kVideoQualityCombo, 0, kOptionVideoBitRate, 1, 600},  // "Highest": the last there is
      {rip_ids::kVideoQualityCombo, 1, kOptionVideoBitRate, 1, 600},
      {rip_ids::kVideoQualityCombo, 3, kOptionVideoBitRate, 1, 600},
      {rip_ids::kVideoQualityCombo, 4, kOptionVideoBitRate, 0, 300},
      {rip_ids::kAudioQualityCombo, 0, kOptionAudioBitRate, 2, 128},
      {rip_ids::kAudioQualityCombo, 4, kOptionAudioBitRate, 0, 64},
  };
  // The index becomes 4 - selection, capped at the last choice: video selection 0 gives 4, capped
  // to 1 (600); selection 3 gives 1; audio selection 0 gives 4, capped to 2 (128).
  for (const auto& c : cases) {
    ranges->OnQuickCombo(c.combo, c.selection);
    EXPECT_EQ(profile.Selected(c.code), c.index) << c.combo << "/" << c.selection;
    ASSERT_NE(profile.SelectedChoice(c.code), nullptr);
    const double value = c.code == kOptionVideoBitRate ? profile.Settings().videoBitRate : profile.Settings().audioBitRate;
    EXPECT_EQ(value, c.bitRate) << c.combo << "/" << c.selection;
  }
  ranges->OnQuickCombo(rip_ids::kVideoSizeCombo, 3);
  // With only one size in the list, selection 3 is capped to index 0.
  EXPECT_EQ(profile.Selected(kOptionVideoSize), 0) << "a size past the list is the last one";
}

TEST_F(TitleRangeTest, AQuickChoiceDuringARipReachesTheNextTitleAndLeavesTheRunningOne) {
  Listed();
  list.CheckOnly({0, 1});
  ASSERT_TRUE(logic->SetRowRange(0, {0, 0, 1, 0}, {0, 0, 6, 0}));
  ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 6, 0}));
  // Reads the value following "-b" in the most recent encoder start arguments, or an empty string
  // if there is no such value.
  const auto bitRate = [&] {
    const auto& args = encoders.startArgs;
    const auto it = std::find(args.begin(), args.end(), "-b");
    return it == args.end() || it + 1 == args.end() ? std::string() : *(it + 1);
  };
  ranges->OnQuickCombo(rip_ids::kVideoQualityCombo, 0);  // 1000 kb/s
  StartQueueAt(0);
  ReachMainTitle();
  ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  const std::string first = bitRate();
  ASSERT_FALSE(first.empty());
  ranges->OnQuickCombo(rip_ids::kVideoQualityCombo, 4);  // 256 kb/s, mid-rip
  EXPECT_EQ(bitRate(), first) << "the running writer is not restarted";
  Deliver(0, 5 * 25);
  disc->Tick(logic->State().ripEnd.load());
  ASSERT_TRUE(PumpUntil([&] { return !logic->Ripping(); }));
  // The queue moves on to row 1, which shows "Loading..." while the disc is opened again for it.
  ASSERT_TRUE(PumpUntil([&] { return list.StatusText(1) == "Loading..."; }));
  ReachMainTitle();
  RipToEnd(5);
  ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  // One encoder start per title; the second start's arguments carry the 256 bit rate chosen during
  // the first rip.
  EXPECT_EQ(encoders.Lines("start").size(), 2u);
  EXPECT_NE(bitRate(), first) << "the second title is encoded with the new choice";
  EXPECT_NE(bitRate().find("256"), std::string::npos) << bitRate();
}

}  // namespace
