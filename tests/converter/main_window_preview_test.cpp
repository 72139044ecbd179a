// The source preview as a user meets it in the main window: clicks on Play,
// Pause and Stop, the times under the slider, the slider's play mark, and
// the picture in its area, for a wide (16:9) source made at test time.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/dshow/preview/preview_video_renderer.h"
#include "tests/converter/main_window_fixture.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

// Guards against a stalled stream hanging the test; not a speed limit.
constexpr auto kGuard = std::chrono::seconds(30);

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

}  // namespace
}  // namespace mainwintest

