// The source preview as a user meets it in the main window: clicks on Play,
// Pause and Stop, the times under the slider, the slider's play mark, and
// the picture in its area, for a wide (16:9) source made at test time.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/dshow/preview/preview_video_renderer.h"
#include "tests/converter/main_window_fixture.h"
#include "tests/support/case_names.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

// Guards against a stalled stream hanging the test; not a speed limit.
constexpr auto kGuard = std::chrono::seconds(60);

class PreviewInWindowTest : public MainWindowTest {
 protected:
  // A 16:9 test picture with sound, three seconds long, in the container
  // the extension names. FLV keeps no index to seek back to its start by.
  static std::string WideClip(const std::string& extension) {
    static TempFolder* folder = new TempFolder;  // kept for the whole program
    return MakeMediaClip(folder->Path(), "wide." + extension, ClipKind::kVideoAudio, 3.0, 320, 180);
  }

  // Pumps the window's messages until `done`, within the guard.
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::string Readout() const { return win::GetWindowText(window_->Item(kTrimTextId)); }
  int Mark() const { return window_->TrimSlider().MarkX(); }
  ULONG Frames() const {
    const CCustomGraph* graph = window_->Preview().Graph();
    auto picture = graph ? QueryAs<IPreviewPicture>(graph->VideoRenderer()) : ComPtr<IPreviewPicture>();
    ULONG frames = 0;
    if (picture) picture->GetFrameCount(&frames);
    return frames;
  }
  bool ReadoutSays(const std::string& position) const { return Readout() == position + " / 00:00:03"; }
};

TEST_F(PreviewInWindowTest, ThePlaceShowsAsItPlaysAndPlayStartsAgainAfterTheEnd) {
  const std::string clip = WideClip("flv");
  ASSERT_FALSE(clip.empty());
  OpenWindow();
  Add({clip});
  ASSERT_EQ(CurrentJobIndex, 0);
  const CONVERT_PARAM before = GetJobAt(0);
  EXPECT_EQ(Readout(), "00:00:00 / 00:00:03") << "the trim times before anything plays";
  EXPECT_EQ(Mark(), -1);

  Click(kPlayId);
  ASSERT_NE(window_->Preview().Graph(), nullptr);
  // The times read the place in the source as it plays; the mark walks
  // along the slider with it.
  ASSERT_TRUE(PumpUntil([&] { return Mark() >= 0; })) << Readout();
  const int startMark = Mark();
  ASSERT_TRUE(PumpUntil([&] { return ReadoutSays("00:00:01"); })) << Readout();
  const int laterMark = Mark();
  EXPECT_GT(laterMark, startMark);
  ASSERT_TRUE(PumpUntil([&] { return ReadoutSays("00:00:02"); })) << Readout();
  EXPECT_GT(Mark(), laterMark);
  // The trim range is the job's own: playing moves none of it.
  EXPECT_EQ(window_->TrimSlider().Left(), before.trimStart);
  EXPECT_EQ(window_->TrimSlider().Right(), before.trimEnd);
  EXPECT_EQ(GetJobAt(0).trimStart, before.trimStart);
  EXPECT_EQ(GetJobAt(0).trimEnd, before.trimEnd);

  // The end: the times and the mark stand at the end of the source.
  ASSERT_TRUE(PumpUntil([&] { return window_->Preview().ClipEnded(); })) << Readout();
  ASSERT_TRUE(PumpUntil([&] { return ReadoutSays("00:00:03"); })) << Readout();
  const int endMark = Mark();
  EXPECT_GT(endMark, laterMark);

  // Play after the end plays the clip again from its start.
  Click(kPlayId);
  ASSERT_NE(window_->Preview().Graph(), nullptr);
  EXPECT_TRUE(window_->Preview().Graph()->IsRunning());
  EXPECT_FALSE(window_->Preview().ClipEnded());
  ASSERT_TRUE(PumpUntil([&] { return Mark() < endMark && Readout().rfind("00:00:00 /", 0) == 0; })) << Readout();
  const ULONG framesAfterPlay = Frames();
  ASSERT_TRUE(PumpUntil([&] { return Frames() >= framesAfterPlay + 10; })) << "pictures flow again";
  ASSERT_TRUE(PumpUntil([&] { return ReadoutSays("00:00:01"); })) << Readout();

  // Pause holds the place; Play goes on; Stop stops; Play plays.
  Click(kPauseId);
  EXPECT_TRUE(window_->Preview().Graph()->IsPaused());
  Click(kPlayId);
  EXPECT_TRUE(window_->Preview().Graph()->IsRunning());
  Click(kStopPreviewId);
  EXPECT_TRUE(window_->Preview().Graph()->IsStopped());
  Click(kPlayId);
  EXPECT_TRUE(window_->Preview().Graph()->IsRunning());

  // Start takes the source: the preview goes, and with it the mark; the
  // times are the trim times again.
  window_->JobListCtrl().SetCheck(0, false);
  Click(kStartId);
  EXPECT_EQ(window_->Preview().Graph(), nullptr);
  EXPECT_EQ(Mark(), -1);
  EXPECT_EQ(Readout(), "00:00:00 / 00:00:03");
}

TEST_F(PreviewInWindowTest, AWideSourceKeepsItsShapeBetweenBars) {
  const std::string clip = WideClip("mp4");
  ASSERT_FALSE(clip.empty());
  OpenWindow();
  Add({clip});
  Click(kPlayId);
  ASSERT_NE(window_->Preview().Graph(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Frames() >= 5; }));
  Click(kPauseId);
  window_->Preview().Invalidate(false);
  Pump();
  Shoot("preview-wide-source");
  const win::Bitmap shot = win::CaptureWindow(window_->Handle());
  // Rows of the picture area that show anything: 320 x 180 drawn in
  // 180 x 131 is 180 x 101, 15 rows of black above it and below.
  auto rowShows = [&](int y) {
    for (int x = 0; x < kPreviewPicture.Width(); ++x) {
      const win::COLORREF c = shot.PixelColor(kPreviewPicture.left + x, kPreviewPicture.top + y);
      if (win::GetRValue(c) + win::GetGValue(c) + win::GetBValue(c) > 60) return true;
    }
    return false;
  };
  int first = -1, last = -1;
  for (int y = 0; y < kPreviewPicture.Height(); ++y) {
    if (!rowShows(y)) continue;
    if (first < 0) first = y;
    last = y;
  }
  EXPECT_EQ(first, 15);
  EXPECT_EQ(last, 115);
  // Every row between shows the picture, and it reaches both sides.
  for (int y = first; y <= last; ++y) EXPECT_TRUE(rowShows(y)) << y;
  for (int x : {0, kPreviewPicture.Width() - 1}) {
    bool shows = false;
    for (int y = first; y <= last && !shows; ++y) {
      const win::COLORREF c = shot.PixelColor(kPreviewPicture.left + x, kPreviewPicture.top + y);
      shows = win::GetRValue(c) + win::GetGValue(c) + win::GetBValue(c) > 60;
    }
    EXPECT_TRUE(shows) << "column " << x;
  }
}

// Play after Pause or Stop, as the user presses them: the place under the
// slider moves on at once, not after a standstill. After a pause it goes on
// from the paused picture: the graph's stream time stands where the pause
// held it, however long the pause. After a stop the clip starts again.
struct HoldCase {
  const char* name;
  int holdButton;  // Pause or Stop
  bool continues;  // from the held place; otherwise from the start
};

class PreviewHoldTest : public PreviewInWindowTest, public ::testing::WithParamInterface<HoldCase> {
 protected:
  // The graph's stream time now: its clock's time less the start its
  // renderer was run with.
  std::optional<double> StreamSeconds() const {
    const CCustomGraph* graph = window_->Preview().Graph();
    auto filter = graph ? QueryAs<IMediaFilter>(graph->Graph()) : ComPtr<IMediaFilter>();
    auto* renderer = graph ? dynamic_cast<CBaseFilter*>(graph->VideoRenderer()) : nullptr;
    ComPtr<IReferenceClock> clock;
    if (!filter || !renderer || filter->GetSyncSource(clock.Put()) != S_OK || !clock) return std::nullopt;
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    return (now - renderer->StartTime()) / 1e7;
  }
};

TEST_P(PreviewHoldTest, ThePlaceMovesOnWithinHalfASecondOfPlay) {
  using Clock = std::chrono::steady_clock;
  // The held place must be well past the half second: a stream time that
  // started again at 0 would hold the next picture back that long.
  constexpr double kHeldAt = 1.2;
  constexpr auto kHold = std::chrono::milliseconds(1500);
  constexpr auto kLimit = std::chrono::milliseconds(500);
  static TempFolder* folder = new TempFolder;  // kept for the whole program
  static const std::string clip = MakeMediaClip(folder->Path(), "hold.mp4", ClipKind::kVideoAudio, 6.0, 320, 180);
  ASSERT_FALSE(clip.empty());
  OpenWindow();
  Add({clip});
  Click(kPlayId);
  ASSERT_NE(window_->Preview().Graph(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return window_->Preview().Position().value_or(0) >= kHeldAt; })) << Readout();

  Click(GetParam().holdButton);
  ASSERT_FALSE(window_->Preview().Graph()->IsRunning());
  // The hold is what is tested: it lasts its real time.
  const auto holdEnds = Clock::now() + kHold;
  ASSERT_TRUE(PumpUntil([&] { return Clock::now() >= holdEnds; }));
  const int heldMark = Mark();
  const double heldPlace = window_->Preview().Position().value_or(0);
  ASSERT_GE(heldMark, 0);
  if (GetParam().continues) {
    ASSERT_GE(heldPlace, kHeldAt) << "the pause keeps the place";
  }

  const auto played = Clock::now();
  Click(kPlayId);
  ASSERT_TRUE(window_->Preview().Graph()->IsRunning());
  const std::optional<double> streamTime = StreamSeconds();
  ASSERT_TRUE(streamTime);
  if (GetParam().continues) {
    // The stream goes on from the paused place: not from 0 (a standstill),
    // nor past it by the pause (pictures skipped). The place shown may have
    // been read a few milliseconds after the renderers came to rest, so it
    // may lie a little past where the stream holds, never a picture's length.
    EXPECT_GE(*streamTime, heldPlace - 0.04);
    EXPECT_LT(*streamTime, heldPlace + 0.75);
  } else {
    EXPECT_GT(*streamTime, -0.1);
    EXPECT_LT(*streamTime, 0.5);
  }

  // When the place under the slider first moves, and where to.
  Clock::time_point moved{};
  int movedTo = heldMark;
  ASSERT_TRUE(PumpUntil([&] {
    movedTo = Mark();
    moved = Clock::now();
    return movedTo != heldMark;
  })) << Readout();
  EXPECT_LE(moved - played, kLimit) << "the place stood still for "
                                    << std::chrono::duration<double>(moved - played).count() << " s after Play";
  EXPECT_GT(movedTo, heldMark) << "it moves on, not back";
}

INSTANTIATE_TEST_SUITE_P(Holds, PreviewHoldTest,
                         ::testing::Values(HoldCase{"pause", kPauseId, true}, HoldCase{"stop", kStopPreviewId, false}),
                         testsupport::NameFromField(&HoldCase::name));

}  // namespace
}  // namespace mainwintest

