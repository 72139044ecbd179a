// Opening a disc: the fast start to its main title, the title list built
// from it, the output subdirectory and the status texts.
#include <gtest/gtest.h>

#include "ripper/rip_time.h"
#include "tests/ripper/rip_dialog_fixture.h"

namespace {

using RipTitleListTest = RipDialogTest;

// OpenAndList leaves a two-row list: row 0 is DVD title 1, which is checked, and row 1 is the 190
// s title 2, which is unchecked. The list shows title 1 starting at 0 s, while its output range
// starts at 1 s and ends at 1800 s.
TEST_F(RipTitleListTest, TheFastStartReachesTheMainTitleAndTheListIsBuiltFromTheDisc) {
  OpenAndList();
  EXPECT_EQ(FakeDelivery::Instance().registrations, 1);
  ASSERT_EQ(list.RowCount(), 2) << "the 10 s title is not listed";
  const FakeTitleList::Row& main = list.rows[0];
  EXPECT_EQ(main.text.name, "Title_001.mp4");
  EXPECT_EQ(main.text.chapters, 3);
  EXPECT_EQ(main.text.startSeconds, 0);
  EXPECT_EQ(main.text.endSeconds, 1800);
  EXPECT_EQ(main.status, "-");
  EXPECT_TRUE(main.checked);
  const FakeTitleList::Row& sound = list.rows[1];
  EXPECT_EQ(sound.text.name, "Title_002.mp4");
  EXPECT_EQ(sound.text.chapters, 2);
  EXPECT_EQ(sound.text.endSeconds, 190);
  EXPECT_FALSE(sound.checked);

  // logic->Row(n) holds the data behind list row n. A silent title still gets one "No Audio"
  // entry, and every subtitle list begins with "Hide Subtitle".
  EXPECT_EQ(logic->Row(0).dvdTitle, 1);
  EXPECT_EQ(logic->Row(0).streams.audioNames, std::vector<std::string>{"No Audio"});
  EXPECT_EQ(logic->Row(0).streams.subtitleNames, (std::vector<std::string>{"Hide Subtitle", "No Subtitle"}));
  EXPECT_EQ(logic->Row(0).output.name, "Title01");
  EXPECT_EQ(TimecodeSeconds(logic->Row(0).output.start), 1);
  EXPECT_EQ(TimecodeSeconds(logic->Row(0).output.end), 1800);
  EXPECT_EQ(logic->Row(1).dvdTitle, 2);
  EXPECT_EQ(logic->Row(1).streams.audioNames, (std::vector<std::string>{"English", "French"}));
  EXPECT_EQ(logic->Row(1).streams.subtitleNames, (std::vector<std::string>{"Hide Subtitle", "English"}));

  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(logic->State().currentRow.load(), 0);
  // Once the list is built, the fast start is undone: the core is stopped, the mode is back to
  // play and fast-forward is 0.
  EXPECT_EQ(logic->Core()->State(), CDvdMpcCore::kStateStopped) << "the disc stops once listed";
  EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModePlay);
  EXPECT_EQ(logic->Engine().fastForward.load(), 0);
  EXPECT_TRUE(controls.Shown(rip_ids::kTitleList));
  EXPECT_EQ(controls.moved[rip_ids::kVideoHost], (win::Rect{585, 301, 765, 434}));
  EXPECT_EQ(logic->OutputSubdirectory(), "MY DISC");
}

// The expectations below set the length thresholds. A title is listed from 3:00 (2:59 is left out)
// and checked from 20:00 (19:59 stays unchecked).
TEST_F(RipTitleListTest, ListedAndCheckedByLength) {
  // Each entry's first member is its length as a DVD_HMSF_TIMECODE of hours, minutes, seconds and
  // frames. Title n is the n-th entry.
  OpenAndList({{{0, 30, 0, 0}, 1, {}, {}},
               {{0, 2, 59, 0}, 1, {}, {}},
               {{0, 3, 0, 0}, 1, {}, {}},
               {{0, 20, 0, 0}, 1, {}, {}},
               {{0, 19, 59, 0}, 1, {}, {}},
               {{1, 0, 0, 0}, 1, {}, {}}});
  // Six titles give five rows, because title 2 (2:59) is the only one under three minutes.
  ASSERT_EQ(list.RowCount(), 5);
  // Rows keep disc order and skip the unlisted title, so row 1 is DVD title 3.
  const int titles[] = {1, 3, 4, 5, 6};
  const bool checked[] = {true, false, true, false, true};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(logic->Row(row).dvdTitle, titles[row]) << row;
    EXPECT_EQ(list.IsRowChecked(row), checked[row]) << row;
  }
}

// While the fast start runs, playback is fast-forwarded with the clock at eight times real time.
// The 29:59 title 1 is one second short of thirty minutes, so the root menu is asked for, and the
// menu's button then leads to title 2.
TEST_F(RipTitleListTest, TheFastStartWaitsForAThirtyMinuteTitleAndGivesUpOnADiscWithoutOne) {
  Make({{{0, 29, 59, 0}, 1, {}, {}}, {{0, 30, 0, 0}, 1, {}, {}}}, 2);
  ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
  EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModeFastStart);
  EXPECT_EQ(logic->Engine().fastForward.load(), 1);
  EXPECT_EQ(logic->Core()->Clock()->Mode(), CVirtualClock::kRealTimeTimes8);
  ReachMainTitle(1);
  disc->Tick(2);
  ASSERT_TRUE(PumpUntil([&] { return source.state->Logged("ShowMenu(3,5)"); }))
      << "a title under 30 minutes asks for the root menu";
  ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt(); })) << "the menu's button leads to the 30 minute title";
  EXPECT_EQ(list.RowCount(), 2);

  // A disc whose titles are all short: once the first title that played
  // has ended and another plays, the list is built.
  TearDown();
  // The second disc needs a fresh fixture, so the first disc's dialog and fakes are torn down
  // before it.
  SetUp();
  Make({{{0, 5, 0, 0}, 1, {}, {}}, {{0, 4, 0, 0}, 1, {}, {}}}, 2);
  ASSERT_TRUE(logic->LoadDvdSource("/discs/SHORT"));
  ReachMainTitle(1);
  ASSERT_TRUE(PumpUntil([&] { return disc->playing == 2 && logic->Core()->CurrentTitle() == 2; }))
      << "the root menu's button plays the next title";
  // Title 2 is already playing, but the list waits until title 2 has had a tick of its own.
  EXPECT_FALSE(logic->ListBuilt()) << "not while the first title plays";
  disc->Tick(1);
  ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt(); }));
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(logic->State().discReady.load(), 1);
}

// A disc of one title and no menus (as home-made discs are) stops once
// that title has played: the title is its main title, however short, and
// the fast start ends at once, without asking for a menu it does not have.
TEST_F(RipTitleListTest, TheFastStartEndsAtOnceOnADiscOfOneTitle) {
  // A 4:00 title gives one row. A 10 s title gives none, yet the list still counts as built and
  // the disc as ready.
  struct Case {
    DVD_HMSF_TIMECODE length;
    int rows;
  } cases[] = {{{0, 4, 0, 0}, 1}, {{0, 0, 10, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(TimecodeSeconds(c.length));
    Make({{c.length, 1, {}, {}}}, 1);
    ASSERT_TRUE(logic->LoadDvdSource("/discs/HOME_MADE"));
    ReachMainTitle(1);
    ASSERT_TRUE(PumpUntil([&] { return logic->ListBuilt() && logic->State().discReady.load() == 1; }));
    EXPECT_FALSE(source.state->Logged("ShowMenu(3,5)")) << "no root menu is asked for";
    EXPECT_EQ(logic->ModeFlags(), DECODER_CONTROL::kModePlay);
    EXPECT_EQ(list.RowCount(), c.rows) << "titles under three minutes are still not listed";
    TearDown();
    SetUp();
  }
}

// Going by the cases, an empty label gives "unknow". Each ':', '?' and '/' becomes '_', while dots
// in the middle are kept, so "MOVIE/../.." gives "MOVIE_.._..". A leading " .." gives "__".
TEST_F(RipTitleListTest, TheOutputSubdirectoryComesFromTheVolumeLabelMadeSafe) {
  struct Case {
    const char* label;
    const char* expected;
  } cases[] = {{"", "unknow"}, {"A:B?C", "A_B_C"}, {" ..", "__"}, {"MOVIE/../..", "MOVIE_.._.."}};
  for (const Case& c : cases) {
    volumeLabel = c.label;
    Make();
    ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
    EXPECT_EQ(logic->OutputSubdirectory(), c.expected) << c.label;
    // Each pass builds new logic with Make. The window is detached before that logic is destroyed,
    // in the same order as at the end of the delivery test.
    window.Attach(nullptr);
    logic.reset();
  }
}

// With source.build false, opening fails. No core is kept, and exactly one box with the tip text
// is shown.
TEST_F(RipTitleListTest, NoValidDiscShowsTheTipAndKeepsNoCore) {
  Make();
  source.build = false;
  EXPECT_FALSE(logic->LoadDvdSource("/nowhere"));
  EXPECT_EQ(logic->Core(), nullptr);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0], "Note: Tip:Don't find a valid DVD source when open DVD directory");
}

TEST_F(RipTitleListTest, TheTitleAndStateTextsFollowTheCore) {
  OpenAndList();
  // No time event since the list was built: the texts already say the disc
  // stopped, and the title line names the current row's title, not the
  // last title visited while listing nor the fast start.
  EXPECT_EQ(controls.Text(rip_ids::kTitleText), "[Title: 01/03]  [Chapter: 00/03]");
  EXPECT_EQ(controls.Text(rip_ids::kStateText), "[Stop]");
  // The texts change only when the pump handles the core's events, which is why Pump follows each
  // play or pause.
  logic->Core()->Play();
  disc->EnterTitle(1);
  disc->Tick(3);
  Pump();
  EXPECT_EQ(controls.Text(rip_ids::kTitleText), "[Title: 01/03]  [Chapter: 00/03]");
  EXPECT_EQ(controls.Text(rip_ids::kStateText), "[Play]");
  EXPECT_EQ(controls.Text(rip_ids::kRangeText), "");
  logic->Core()->Pause();
  disc->Tick(4);
  Pump();
  EXPECT_EQ(controls.Text(rip_ids::kStateText), "[Pause]");
}

// With title 2 current, its first audio stream, English, is checked.
TEST_F(RipTitleListTest, TheStreamMenusListTheStreamsWithTheCurrentOnesChecked) {
  OpenAndList();
  logic->Core()->Play();
  disc->EnterTitle(2);
  Pump();
  const StreamMenus menus = logic->BuildStreamMenus();
  ASSERT_EQ(menus.audio.size(), 2u);
  // The ids are tested as fixed values: 32901 and 32902 for title 2's two audio streams, and 32900
  // for the single "No Audio" entry of title 1.
  EXPECT_EQ(menus.audio[0].id, 32901);
  EXPECT_EQ(menus.audio[0].text, "English");
  EXPECT_TRUE(menus.audio[0].checked);
  EXPECT_EQ(menus.audio[1].id, 32902);
  EXPECT_FALSE(menus.audio[1].checked);
  ASSERT_EQ(menus.subtitles.size(), 3u);
  EXPECT_EQ(menus.subtitles[0].id, 32789);
  // The subtitle menu puts its 32789 item first, then a separator, then the streams from 32801 up.
  // Title 1's "No Subtitle" ends its menu as 32800.
  EXPECT_TRUE(menus.subtitles[1].separator);
  EXPECT_EQ(menus.subtitles[2].id, 32801);
  EXPECT_EQ(menus.subtitles[2].text, "English");
  disc->EnterTitle(1);
  Pump();
  const StreamMenus silent = logic->BuildStreamMenus();
  ASSERT_EQ(silent.audio.size(), 1u);
  EXPECT_EQ(silent.audio[0].id, 32900);
  EXPECT_EQ(silent.audio[0].text, "No Audio");
  EXPECT_EQ(silent.subtitles.back().id, 32800);
}

}  // namespace

namespace {

// Loading registers the engine's control with the delivery once, and a later failed load registers
// nothing more. Destroying the logic clears that registration exactly once, leaving the control
// null.
TEST_F(RipTitleListTest, DeliveryIsStoppedWhenTheDialogGoesEvenAfterADiscThatFailedToOpen) {
  Make();
  ASSERT_TRUE(logic->LoadDvdSource("/discs/MY_MOVIE"));
  EXPECT_EQ(FakeDelivery::Instance().registrations, 1);
  EXPECT_EQ(FakeDelivery::Instance().control, &logic->Engine().Control());
  source.build = false;
  EXPECT_FALSE(logic->LoadDvdSource("/nowhere"));
  window.Attach(nullptr);
  logic.reset();
  EXPECT_EQ(FakeDelivery::Instance().clears, 1);
  EXPECT_EQ(FakeDelivery::Instance().control, nullptr);
}

}  // namespace
