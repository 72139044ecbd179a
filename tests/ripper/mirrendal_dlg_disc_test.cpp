// The ripper's main window on the DVD fixture: the title list the fast start
// builds, playback and navigation through the buttons, the popup menu and
// the go-to choosers.
#include "tests/ripper/mirrendal_dlg_fixture.h"

#include "platform/devices/device_change.h"
#include "platform/devices/optical_drive_list.h"
#include "platform/outside/tolmire/dvd_video_renderer.h"
#include "ripper/chapter_dlg.h"
#include "ripper/time_dlg.h"
#include "ripper/title_dlg.h"
#include "tests/support/list_view_hand.h"

using namespace ripwindow;
using namespace ripwintest;

namespace {

class MirrendalDiscTest : public MirrendalDlgTest {
 protected:
  CDvdMpcCore& Core() { return *Logic().Core(); }
  bool WaitCore(const std::function<bool(CDvdMpcCore&)>& done) {
    return PumpUntil([&] { return Logic().Core() && done(*Logic().Core()); }, std::chrono::seconds(60));
  }
  // Plays the current row through the Play button and waits for it.
  void PlayCurrentRow(int title) {
    Click(kPlayId);
    ASSERT_TRUE(WaitCore([&](CDvdMpcCore& c) {
      return c.State() == CDvdMpcCore::kStatePlaying && c.CurrentTitle() == title && c.Domain() == kDvdDomainTitle &&
             Logic().ModeFlags() == DECODER_CONTROL::kModePlay;
    })) << "title " << title << " does not play";
    EXPECT_FALSE(window->ControlShown(kPlayId));
    EXPECT_TRUE(window->ControlShown(kPauseId));
  }
  std::vector<std::string> Row(int row) {
    std::vector<std::string> cells;
    for (int column = 1; column <= 5; ++column) cells.push_back(window->TitleList().GetItemText(row, column));
    return cells;
  }
};

TEST_F(MirrendalDiscTest, OpeningTheDiscListsItsTitlesBesideTheSmallPreview) {
  OpenWindow();
  OpenFixture();
  EXPECT_EQ(choosers.seenTitle, "Please Select a DVD Drive or DVD Folder");
  // Titles of three minutes and more are listed; longer than 1,199 s, checked.
  ASSERT_EQ(window->TitleList().RowCount(), 2);
  // Row 0 is current and shows its record's range, which starts at 00:00:01.
  EXPECT_EQ(Row(0), (std::vector<std::string>{"Title_001.mp4", "3", "00:00:01", "00:30:00", "-"}));
  EXPECT_TRUE(window->TitleList().IsRowChecked(0));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"Title_002.mp4", "2", "00:00:00", "00:03:10", "-"}));
  EXPECT_FALSE(window->TitleList().IsRowChecked(1));
  EXPECT_EQ(window->TitleList().GetColumnText(3), "Start Time");

  EXPECT_TRUE(window->ControlShown(kTitleListId));
  EXPECT_FALSE(window->ControlShown(kStartupFadeId));
  EXPECT_FALSE(window->ControlShown(kPreviewFadeId));
  EXPECT_TRUE(window->ControlShown(kVideoHostId));
  EXPECT_EQ(win::GetWindowRectInParent(window->Item(kVideoHostId)), kSmallPreview);
  // Row 0 is current: its streams fill the combos.
  EXPECT_EQ(Logic().State().currentRow.load(), 0);
  EXPECT_EQ(window->Combo(kSubtitleComboId).GetItemText(0), "Hide Subtitle");
  EXPECT_GE(window->Combo(kAudioComboId).GetCount(), 1);
  EXPECT_EQ(window->ControlText(kPositionTextId).rfind("[Title: ", 0), 0u);
  // The disc stopped once listed; the line says so at once and names the
  // current row's title.
  EXPECT_EQ(window->ControlText(kPositionTextId), "[Title: 01/03]  [Chapter: 00/03]");
  EXPECT_EQ(window->ControlText(kStateTextId), "[Stop]");
  Shoot("titles");

  // The same (or another) disc opened again gets its own list, not none
  // and not the old one twice.
  window->TitleList().SetCheck(1, true);
  ASSERT_TRUE(window->OpenDisc(disc.string()));
  ASSERT_TRUE(PumpUntil([&] { return Logic().ListBuilt() && Logic().State().discReady.load() == 1; }));
  ASSERT_EQ(window->TitleList().RowCount(), 2);
  EXPECT_FALSE(window->TitleList().IsRowChecked(1));
  EXPECT_EQ(Logic().RowCount(), 2);
}

// A source that cannot be opened costs nothing: the disc open before stays
// open and listed.
TEST_F(MirrendalDiscTest, ASourceThatCannotBeOpenedLeavesTheOpenDiscListed) {
  OpenWindow();
  OpenFixture();
  ASSERT_EQ(window->TitleList().RowCount(), 2);
  const std::string missing = out.File("no disc/VIDEO_TS");
  choosers.folder = missing;
  Click(kOpenSourceId);
  EXPECT_TRUE(boxes->Saw("The DVD source \"" + missing + "\" cannot be opened: No such file or directory."));
  EXPECT_NE(Logic().Core(), nullptr);
  EXPECT_EQ(window->TitleList().RowCount(), 2);
  EXPECT_EQ(Logic().RowCount(), 2);
}

TEST_F(MirrendalDiscTest, CutTitleNamesShowWholeInATipAndTheColumnsAreDraggedOrFittedToTheirTexts) {
  OpenWindow();
  OpenFixture();
  TitleListView& list = window->TitleList();
  ASSERT_EQ(list.RowCount(), 2);
  ASSERT_EQ(list.GetColumnWidth(TitleListView::kNameColumn), 55);
  EXPECT_TRUE(list.IsCellTextCut(0, TitleListView::kNameColumn)) << "Title_001.mp4 in 55 pixels";
  EXPECT_EQ(listhand::RestAndReadTip(listhand::CellPoint(list, 0, TitleListView::kNameColumn)), "Title_001.mp4");
  EXPECT_EQ(listhand::RestAndReadTip(listhand::CellPoint(list, 1, TitleListView::kChaptersColumn)), "");

  // The status column, dragged 40 pixels narrower from its divider, makes
  // room; a double click on the title's divider shows every name whole.
  const int status = list.GetColumnWidth(TitleListView::kStatusColumn);
  const win::Point divider = listhand::DividerPoint(list, TitleListView::kStatusColumn);
  listhand::Drag(divider, {divider.x - 40, divider.y});
  EXPECT_EQ(list.GetColumnWidth(TitleListView::kStatusColumn), status - 40);
  listhand::DoubleClick(listhand::DividerPoint(list, TitleListView::kNameColumn));
  EXPECT_GT(list.GetColumnWidth(TitleListView::kNameColumn), 55);
  for (int row = 0; row < 2; ++row) EXPECT_FALSE(list.IsCellTextCut(row, TitleListView::kNameColumn)) << row;
  EXPECT_EQ(listhand::RestAndReadTip(listhand::CellPoint(list, 0, TitleListView::kNameColumn)), "");
  EXPECT_EQ(Logic().State().currentRow.load(), 0) << "the header changed no row";
  Shoot("title-list-fitted");
}

TEST_F(MirrendalDiscTest, OpenSourceOpensAnIsoImageChosenInTheWindow) {
  TempFolder images;
  const std::filesystem::path image = dvd_fixture::MakeIsoImage(images.Path(), "Holiday 2009");
  ASSERT_FALSE(image.empty());
  OpenWindow();
  choosers.folder = image.string();
  Click(kOpenSourceId);
  EXPECT_EQ(choosers.discCalls, 1);
  ASSERT_TRUE(PumpUntil([&] { return Logic().ListBuilt() && Logic().State().discReady.load() == 1; }))
      << "the image did not reach its main title";
  EXPECT_EQ(window->TitleList().RowCount(), 2);
  EXPECT_EQ(Logic().OutputSubdirectory(), "Holiday 2009");
}

TEST_F(MirrendalDiscTest, TheButtonsPlayPauseStepSkipChaptersAndStop) {
  OpenWindow();
  OpenFixture();
  PlayCurrentRow(dvd_fixture::kMainTitle);
  EXPECT_EQ(window->TitleList().GetItemText(0, 5), "Play");
  PumpFor(std::chrono::milliseconds(600));
  Shoot("play");

  Click(kPauseId);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStatePaused);
  EXPECT_EQ(window->ControlText(kStateTextId), "[Pause]");
  EXPECT_TRUE(window->ControlShown(kPlayId));
  // Play on the row's own title in the Title domain resumes in place.
  Click(kPlayId);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStatePlaying);
  EXPECT_EQ(Core().CurrentTitle(), dvd_fixture::kMainTitle);

  Click(kNextChapterId);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.CurrentChapter() == 2; }));
  Click(kPrevChapterId);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.CurrentChapter() == 1; }));

  Click(kFrameStepId);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStateFrameStepping);
  EXPECT_TRUE(window->ControlShown(kPlayId));
  Click(kPlayId);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStatePlaying);

  Click(kFastForwardId);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStateScanning);
  window->Send(win::WM_COMMAND, kPlayId, 0);  // Pause's place shows now
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStatePlaying);
  // "Title Menu" shows the title set's root menu, as "Root Menu" does.
  window->OnDvdMenuCommand(kMenuTitleMenu);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.Domain() == DVD_DOMAIN_VideoTitleSetMenu; }));
  Click(kStopId);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStateStopped);
  EXPECT_EQ(window->ControlText(kStateTextId), "[Stop]");
  EXPECT_TRUE(window->ControlShown(kPlayId));
}

TEST_F(MirrendalDiscTest, WhileTheDiscRunsFastOnlyTheChapterAndMenuCommandsAreTaken) {
  OpenWindow();
  OpenFixture();
  PlayCurrentRow(dvd_fixture::kMainTitle);
  Logic().Engine().fastForward = 1;
  for (int id : {kPauseId, kStopId, kFastForwardId, kFastBackwardId, kFrameStepId})
    window->Send(win::WM_COMMAND, static_cast<win::WParam>(id), 0);
  EXPECT_EQ(Core().State(), CDvdMpcCore::kStatePlaying);
  window->Send(win::WM_COMMAND, kNextChapterId, 0);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.CurrentChapter() == 2; }));
  Logic().Engine().fastForward = 0;
}

TEST_F(MirrendalDiscTest, TheGoToChoosersTakeTheDiscToATitleATimeAndAChapter) {
  OpenWindow();
  OpenFixture();
  PlayCurrentRow(dvd_fixture::kMainTitle);

  // Time: 00:15:00 in the main title (chapter 2 runs from 10:00).
  boxes->onDialog = [](app::Wnd* wnd) {
    auto* dialog = dynamic_cast<CTimeDlg*>(wnd);
    if (!dialog) return false;
    dialog->Hours().SetText("00");
    dialog->Minutes().SetText("15");
    dialog->Seconds().SetText("00");
    ClickScreen(Centre(dialog->Item(app::IDOK)));
    return true;
  };
  window->OnDvdMenuCommand(kMenuGoToTime);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.CurrentTime().bMinutes == 15 && c.CurrentChapter() == 2; }));

  // Chapter 3 of the three.
  boxes->onDialog = [](app::Wnd* wnd) {
    auto* dialog = dynamic_cast<CChapterDlg*>(wnd);
    if (!dialog) return false;
    dialog->Combo().SelectAndNotify(2);
    ClickScreen(Centre(dialog->Item(app::IDOK)));
    return true;
  };
  window->OnDvdMenuCommand(kMenuGoToChapter);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.CurrentChapter() == 3; }));

  // Title 2, then its second sound track through the popup's audio list.
  boxes->onDialog = [](app::Wnd* wnd) {
    auto* dialog = dynamic_cast<CTitleDlg*>(wnd);
    if (!dialog) return false;
    dialog->Combo().SelectAndNotify(dvd_fixture::kSoundTitle - 1);
    ClickScreen(Centre(dialog->Item(app::IDOK)));
    return true;
  };
  window->OnDvdMenuCommand(kMenuGoToTitle);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.CurrentTitle() == dvd_fixture::kSoundTitle; }));

  // Cancel leaves playback where it is.
  boxes->onDialog = [](app::Wnd* wnd) {
    auto* dialog = dynamic_cast<CTitleDlg*>(wnd);
    if (!dialog) return false;
    dialog->Combo().SelectAndNotify(0);
    ClickScreen(Centre(dialog->Item(app::IDCANCEL)));
    return true;
  };
  window->OnDvdMenuCommand(kMenuGoToTitle);
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(Core().CurrentTitle(), dvd_fixture::kSoundTitle);
}

// The video window's renderer in the open disc's graph.
tolmire::CDvdVideoRenderer* VideoRendererOf(CDvdMpcCore& core) {
  ComPtr<IFilterGraph> graph;
  if (!core.DvdControl() ||
      FAILED(core.DvdControl()->QueryInterface(IFilterGraph::kIid, reinterpret_cast<void**>(graph.Put()))))
    return nullptr;
  ComPtr<IBaseFilter> filter;
  if (FAILED(graph->FindFilterByName(L"Video Renderer", filter.Put()))) return nullptr;
  return dynamic_cast<tolmire::CDvdVideoRenderer*>(filter.Get());
}

// Scanning shows pictures faster than the video window is drawn; whatever
// the last one shown was, Pause leaves it on the screen, not an older one.
TEST_F(MirrendalDiscTest, PauseAfterAFastScanLeavesTheLastPictureShownOnTheScreen) {
  OpenWindow();
  OpenFixture();
  PlayCurrentRow(dvd_fixture::kMainTitle);
  tolmire::CDvdVideoRenderer* renderer = VideoRendererOf(Core());
  ASSERT_NE(renderer, nullptr);
  // Each round ends at another point of the drawing rate's beat.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const long long shownBefore = renderer->PicturesShown();
    Click(kFastForwardId);
    ASSERT_TRUE(WaitCore([&](CDvdMpcCore& c) {
      return c.State() == CDvdMpcCore::kStateScanning && renderer->PicturesShown() >= shownBefore + 12 + 3 * round;
    })) << "the scan shows no pictures";
    Click(kPauseId);
    ASSERT_EQ(Core().State(), CDvdMpcCore::kStatePaused);
    EXPECT_TRUE(window->ControlShown(kPlayId));
    // The pause holds the next picture; the one shown before it is drawn.
    ASSERT_TRUE(WaitCore([&](CDvdMpcCore&) {
      return renderer->LastShownTime() >= 0 && renderer->LastDrawnTime() == renderer->LastShownTime();
    })) << "paused on an older picture than the last one shown";
    const REFERENCE_TIME held = renderer->LastShownTime();
    PumpFor(std::chrono::milliseconds(150));
    EXPECT_EQ(renderer->LastShownTime(), held) << "the pause holds";
    EXPECT_EQ(renderer->LastDrawnTime(), held);
  }
}

// Play after Pause goes on from the paused picture at once, however long
// the pause lasted: the graph's stream time stands still while paused.
TEST_F(MirrendalDiscTest, PlayAfterPauseGoesOnFromThePausedPictureAtOnce) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kHold = std::chrono::milliseconds(1500);
  constexpr auto kLimit = std::chrono::milliseconds(500);
  OpenWindow();
  OpenFixture();
  PlayCurrentRow(dvd_fixture::kMainTitle);
  tolmire::CDvdVideoRenderer* renderer = VideoRendererOf(Core());
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(WaitCore([&](CDvdMpcCore&) { return renderer->LastShownTime() >= 0; }));
  // Well into the title: a stream time that started again, or that counted
  // the pause, would hold the next picture back for a second or more.
  const REFERENCE_TIME first = renderer->LastShownTime();
  ASSERT_TRUE(WaitCore([&](CDvdMpcCore&) { return renderer->LastShownTime() >= first + 12 * kUnitsPerSecond / 10; }));

  Click(kPauseId);
  ASSERT_EQ(Core().State(), CDvdMpcCore::kStatePaused);
  // The pause is what is tested: it lasts its real time.
  PumpFor(kHold);
  const REFERENCE_TIME held = renderer->LastShownTime();

  const auto played = Clock::now();
  Click(kPlayId);
  ASSERT_EQ(Core().State(), CDvdMpcCore::kStatePlaying);
  // The stream time goes on from the paused picture: not back, not past it
  // by the pause.
  ComPtr<IMediaFilter> graph;
  ComPtr<IReferenceClock> clock;
  ASSERT_EQ(Core().DvdControl()->QueryInterface(IMediaFilter::kIid, reinterpret_cast<void**>(graph.Put())), S_OK);
  ASSERT_EQ(graph->GetSyncSource(clock.Put()), S_OK);
  REFERENCE_TIME now = 0;
  clock->GetTime(&now);
  const REFERENCE_TIME streamTime = now - renderer->StartTime();
  EXPECT_GE(streamTime, held);
  EXPECT_LT(streamTime, held + 3 * kUnitsPerSecond / 4);

  Clock::time_point moved{};
  ASSERT_TRUE(PumpUntil([&] {
    moved = Clock::now();
    return renderer->LastShownTime() != held;
  }));
  EXPECT_LE(moved - played, kLimit) << "the picture stood still for "
                                    << std::chrono::duration<double>(moved - played).count() << " s after Play";
  EXPECT_GT(renderer->LastShownTime(), held) << "it goes on, not back";
}

TEST_F(MirrendalDiscTest, TheRightClickMenuListsTheStreamsAndSwitchesTheSoundTrack) {
  OpenWindow();
  OpenFixture();
  // Title 2 plays: double the sound tracks, one subpicture stream.
  ASSERT_TRUE(Core().PlayTitle(dvd_fixture::kSoundTitle, 1));
  Logic().SetClockMode(DECODER_CONTROL::kModePlay);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) {
    return c.CurrentTitle() == dvd_fixture::kSoundTitle && c.State() == CDvdMpcCore::kStatePlaying;
  }));
  int shown = 0;
  window->SetMenuPick([&](const app::Menu&) {
    ++shown;
    return shown == 1 ? kMenuFirstAudio + 1 : 0;
  });
  const win::Point at = Centre(window->Item(kVideoHostId));
  win::RouteMouseMove(at);
  win::RouteMouseButton(at, win::MouseButton::kRight, true);
  win::RouteMouseButton(at, win::MouseButton::kRight, false);
  Pump();
  ASSERT_EQ(shown, 1);
  const app::Menu& menu = window->DvdMenu();
  ASSERT_EQ(menu.Items().size(), 5u);
  EXPECT_EQ(menu.Items()[0].text, "Play/Pause");
  EXPECT_EQ(menu.Items()[0].id, kMenuPlayPause);
  EXPECT_EQ(menu.Items()[1].id, kMenuStop);
  const app::Menu& navigation = *menu.SubmenuAt(2);
  EXPECT_EQ(menu.Items()[2].text, "Navigation");
  EXPECT_EQ(navigation.Items()[2].text, "Go to");
  EXPECT_EQ(navigation.SubmenuAt(2)->Items()[2].id, kMenuGoToTime);
  EXPECT_EQ(navigation.Items()[4].id, kMenuTitleMenu);
  const app::Menu& audio = *menu.SubmenuAt(3);
  ASSERT_EQ(audio.Items().size(), 2u);
  EXPECT_EQ(audio.Items()[0].id, kMenuFirstAudio);
  EXPECT_TRUE(audio.Items()[0].flags & app::MF_CHECKED);
  const app::Menu& subtitles = *menu.SubmenuAt(4);
  ASSERT_EQ(subtitles.Items().size(), 3u);
  EXPECT_EQ(subtitles.Items()[0].text, "Hide Subtitle");
  EXPECT_TRUE(subtitles.Items()[1].flags & app::MF_SEPARATOR);
  EXPECT_EQ(subtitles.Items()[2].id, kMenuFirstSubtitle);
  // The pick: the second sound track.
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return c.CurrentAudioStream() == 1; }));

  // Hide Subtitle toggles the subpicture; a stream shows and selects it.
  const bool off = Core().SubpictureOff();
  window->OnDvdMenuCommand(kMenuHideSubtitle);
  ASSERT_TRUE(WaitCore([&](CDvdMpcCore& c) { return c.SubpictureOff() != off; }));
  window->OnDvdMenuCommand(kMenuFirstSubtitle);
  ASSERT_TRUE(WaitCore([](CDvdMpcCore& c) { return !c.SubpictureOff(); }));
}

TEST_F(MirrendalDiscTest, AutoLoadOpensTheFirstDriveWithADiscAndItsDiscAgainWhenItArrives) {
  disc = dvd_fixture::Folder();
  ASSERT_FALSE(disc.empty());
  // Drives as udev would list them; the second holds the disc.
  devices::SetOpticalDriveLister([&] {
    return std::vector<devices::OpticalDrive>{{"/dev/sr0", {}, false, "", ""}, {disc.string(), {}, true, "", ""}};
  });
  startUp.autoLoad = true;
  OpenWindow();
  ASSERT_TRUE(PumpUntil([&] { return Logic().ListBuilt() && Logic().State().discReady.load() == 1; }))
      << "the start-up scan did not open the drive holding a disc";
  EXPECT_EQ(window->DvdPath(), disc.string());
  EXPECT_EQ(window->TitleList().RowCount(), 2);
  EXPECT_EQ(choosers.calls, 0);

  // The disc arrives again in that drive: it is opened anew and listed again.
  // (Not told by the core's address: a new core may be given the freed one's.)
  window->TitleList().SetCheck(1, true);
  ASSERT_TRUE(devices::PostMediaArrival(window->Handle(), disc.string()));
  Pump();
  EXPECT_NE(Logic().Core(), nullptr);
  EXPECT_FALSE(Logic().ListBuilt()) << "the disc was not opened anew";
  EXPECT_EQ(window->TitleList().RowCount(), 0) << "the old rows stay";
  ASSERT_TRUE(PumpUntil([&] { return Logic().ListBuilt() && Logic().State().discReady.load() == 1; }));
  EXPECT_FALSE(window->TitleList().IsRowChecked(1));
  // Another drive's disc opens nothing.
  const CDvdMpcCore* before = Logic().Core();
  ASSERT_TRUE(devices::PostMediaArrival(window->Handle(), "/dev/sr0"));
  Pump();
  EXPECT_EQ(Logic().Core(), before);
  EXPECT_TRUE(Logic().ListBuilt());
  EXPECT_EQ(window->TitleList().RowCount(), 2);
}

}  // namespace
