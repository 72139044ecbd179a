/*
 * Drives SourcePreview, a preview pane inside a fake main window, with three two-colour clips
 * encoded once per suite, using the shared JobList and CurrentJobIndex to choose what it plays.
 * Each test builds the preview through Make, which hooks showFade so the fixture sees whether the
 * fade is shown, then presses Play, Pause, Stop or starts the queue and checks the state of the
 * graph the preview exposes. Some tests replace the preview's ports to count the graphs it makes,
 * refuse early decoder choices, report positions or block playback. TearDown releases the preview
 * before the main window and then compares the live COM object count with the one taken in SetUp,
 * so every test also checks that nothing is left behind.
 */
#include "converter/source_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/job_list.h"
#include "platform/com/unknown.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/preview/preview_video_renderer.h"
#include "platform/win/backend/screenshot.h"
#include "tests/support/app_fixture.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Guards against a stalled stream hanging the test; not a speed limit.
constexpr auto kGuard = std::chrono::seconds(60);
// A 180 by 131 area at (593, 89) in main-window coordinates; the pixel checks sample 90 px in, at
// 30 px and 100 px down, one point in each colour half of the clip.
constexpr win::Rect kPictureArea = win::Rect::FromSize(593, 89, 180, 131);

// A preview graph whose first decoder choices cannot be had.
class LateGraph : public CCustomGraph {
 public:
  explicit LateGraph(int firstWorking) : firstWorking_(firstWorking) {}
  // Choices below firstWorking_ fail without reaching the base Init; with firstWorking 1, choice 0
  // fails and the test expects the preview to settle on choice 1.
  bool Init(int choice) override { return choice >= firstWorking_ && CCustomGraph::Init(choice); }

 private:
  int firstWorking_;
};

// A preview graph that knows the order it was made in.
struct NumberedGraph : CCustomGraph {
  explicit NumberedGraph(int made) : number(made) {}
  const int number;
};

class SourcePreviewTest : public AppTest {
 protected:
  // Runs once for the whole suite: registers the graph classes and encodes the three clips into
  // one temp folder shared by every test; SetUp asserts each clip path is non-empty before any
  // test relies on it.
  static void SetUpTestSuite() {
    RegisterMediaGraphClasses();
    folder_ = new TempFolder();
    mp4_ = MakeTwoColourClip(folder_->Path(), "clip.mp4", "-c:v libx264 -preset ultrafast -c:a aac");
    mpg_ = MakeTwoColourClip(folder_->Path(), "clip.mpg", "-c:v mpeg2video -q:v 2 -c:a mp2");
    flv_ = MakeTwoColourClip(folder_->Path(), "clip.flv", "-c:v flv1 -q:v 3 -c:a libmp3lame");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_FALSE(mp4_.empty());
    ASSERT_FALSE(mpg_.empty());
    ASSERT_FALSE(flv_.empty());
    // Live COM object count before this test's preview exists; TearDown expects the count to
    // return to exactly this number.
    baseline_ = CUnknown::LiveObjects();
    main_ = std::make_unique<MainArea>();
    JobList.RemoveAll();
    AddJob(mp4_);
    AddJob(mpg_);
    // Two jobs, mp4 in row 0 and mpg in row 1, with row 0 current; tests that change
    // CurrentJobIndex pick the other row or an index outside the list.
    CurrentJobIndex = 0;
  }
  void TearDown() override {
    // The preview goes before its parent window, and both go before the object count is compared,
    // so anything they still hold counts as left behind.
    preview_.reset();
    main_.reset();
    JobList.RemoveAll();
    CurrentJobIndex = -1;
    EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "the preview left objects behind";
    AppTest::TearDown();
  }

  struct MainArea : app::Wnd {
    MainArea() { CreateEx("FakeMain", "", win::WS_POPUP | win::WS_VISIBLE, 0, {0, 0, 800, 530}, 0); }
  };

  static void AddJob(const std::string& path) {
    CONVERT_PARAM job;
    job.sourcePath = path;
    JobList.Append(job);
  }

  // Sets showFade on whatever ports the test passed, so fadeShown_ always follows the last call;
  // preview_ owns the result, so a second Make in one test destroys the first preview.
  SourcePreview& Make(SourcePreview::Ports ports = {}) {
    ports.showFade = [this](bool shown) { fadeShown_ = shown; };
    preview_ = std::make_unique<SourcePreview>(std::move(ports));
    EXPECT_TRUE(preview_->Create(main_->Handle(), kPictureArea));
    return *preview_;
  }

  // Pumps until the preview has drawn a few decoded pictures.
  bool WaitForFrames(SourcePreview& preview, ULONG count) {
    // The frame counter comes from the graph's video renderer through IPreviewPicture; a renderer
    // without that interface fails the wait at once.
    auto picture = QueryAs<IPreviewPicture>(preview.Graph()->VideoRenderer());
    if (!picture) return false;
    ULONG frames = 0;
    const auto until = std::chrono::steady_clock::now() + kGuard;
    // Stops on reaching count, on a GetFrameCount that does not return S_OK, or after kGuard; the
    // result is read from frames, so a timeout or error returns false.
    while (picture->GetFrameCount(&frames) == S_OK && frames < count && std::chrono::steady_clock::now() < until) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return frames >= count;
  }

  static TempFolder* folder_;
  static std::string mp4_, mpg_, flv_;
  long baseline_ = 0;
  std::unique_ptr<MainArea> main_;
  std::unique_ptr<SourcePreview> preview_;
  // Starts true, so a test sees Play turn the fade off (false) and the queue start turn it back
  // on.
  bool fadeShown_ = true;
};
TempFolder* SourcePreviewTest::folder_ = nullptr;
std::string SourcePreviewTest::mp4_, SourcePreviewTest::mpg_, SourcePreviewTest::flv_;

TEST_F(SourcePreviewTest, PlayDrawsTheCurrentSourceIntoThePictureArea) {
  SourcePreview& preview = Make();
  preview.OnPlayPreview();
  ASSERT_NE(preview.Graph(), nullptr);
  EXPECT_TRUE(preview.Graph()->IsRunning());
  EXPECT_TRUE(win::IsWindowVisible(preview.Handle()));
  EXPECT_FALSE(fadeShown_);
  ASSERT_TRUE(WaitForFrames(preview, 3));
  // Repaints so the capture holds the latest decoded picture in the area.
  preview.Invalidate(false);
  Pump();
  const win::Bitmap shot = win::CaptureWindow(main_->Handle());
  const win::COLORREF top = shot.PixelColor(kPictureArea.left + 90, kPictureArea.top + 30);
  const win::COLORREF bottom = shot.PixelColor(kPictureArea.left + 90, kPictureArea.top + 100);
  // The clip is expected red on top and blue below, so these two samples show both that a picture
  // was drawn and that it is not upside down.
  EXPECT_GT(win::GetRValue(top), 200) << std::hex << top;
  EXPECT_LT(win::GetBValue(top), 60) << std::hex << top;
  EXPECT_GT(win::GetBValue(bottom), 200) << std::hex << bottom;
  EXPECT_LT(win::GetRValue(bottom), 60) << std::hex << bottom;
}

TEST_F(SourcePreviewTest, PausePlayStopFollowTheButtons) {
  SourcePreview& preview = Make();
  preview.OnPlayPreview();
  ASSERT_NE(preview.Graph(), nullptr);
  preview.OnPausePreview();
  EXPECT_TRUE(preview.Graph()->IsPaused());
  // From paused, Stop is expected to leave the graph paused; only a running graph goes to stopped.
  preview.OnStopPreview();
  EXPECT_TRUE(preview.Graph()->IsPaused()) << "stop leaves a paused preview paused";
  preview.OnPlayPreview();
  EXPECT_TRUE(preview.Graph()->IsRunning());
  preview.OnStopPreview();
  EXPECT_TRUE(preview.Graph()->IsStopped());
  preview.OnPlayPreview();
  EXPECT_TRUE(preview.Graph()->IsRunning());
}

TEST_F(SourcePreviewTest, AnotherRowPlaysItsOwnSourceAndTheQueueClosesThePreview) {
  // Graphs are told apart by the order they were made in: a new graph may
  // well be allocated where the released one lay.
  int made = 0;
  // Only the graph factory port is set; it numbers each graph from 1 in the order made.
  SourcePreview& preview = Make({{}, [&made] { return std::make_unique<NumberedGraph>(++made); }, {}, {}});
  auto number = [&preview] { return static_cast<const NumberedGraph*>(preview.Graph())->number; };
  preview.OnPlayPreview();
  ASSERT_NE(preview.Graph(), nullptr);
  const int first = number();
  EXPECT_EQ(preview.PreviewJobIndex(), 0);
  CurrentJobIndex = 1;
  preview.OnPlayPreview();
  ASSERT_NE(preview.Graph(), nullptr);
  EXPECT_EQ(preview.PreviewJobIndex(), 1);
  EXPECT_GT(number(), first) << "the other row's source plays in a graph of its own";
  // The current graph is the last one made, so no graph was made after the second Play.
  EXPECT_EQ(number(), made);
  EXPECT_TRUE(preview.Graph()->IsRunning());
  // Starting the queue is expected to release the graph, hide the preview and show the fade again.
  preview.OnQueueStart();
  EXPECT_EQ(preview.Graph(), nullptr);
  EXPECT_FALSE(win::IsWindowVisible(preview.Handle()));
  EXPECT_TRUE(fadeShown_);
}

// For each container, and again for one that keeps no index to seek back
// by (FLV): Play after the end plays the clip from its start, and the place
// the preview reports goes back to the start with it.
TEST_F(SourcePreviewTest, AClipPlayedToItsEndPlaysAgain) {
  for (const std::string& clip : {mp4_, flv_}) {
    SCOPED_TRACE(clip);
    JobList.RemoveAll();
    AddJob(clip);
    CurrentJobIndex = 0;
    std::optional<double> place;
    SourcePreview& preview =
        Make({{}, {}, {}, [&place](std::optional<double> position, double) { place = position; }});
    preview.OnPlayPreview();
    ASSERT_NE(preview.Graph(), nullptr);
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (!preview.ClipEnded() && std::chrono::steady_clock::now() < until) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(preview.ClipEnded());
    ASSERT_TRUE(place.has_value());
    // The clips last two seconds, so a last reported position above 1.5 s means the end was
    // reached.
    EXPECT_GT(*place, 1.5) << "the end of a two-second clip";
    preview.OnPlayPreview();
    EXPECT_FALSE(preview.ClipEnded());
    ASSERT_NE(preview.Graph(), nullptr);
    EXPECT_TRUE(preview.Graph()->IsRunning());
    EXPECT_TRUE(WaitForFrames(preview, 10)) << "pictures flow again";
    ASSERT_TRUE(place.has_value());
    EXPECT_LT(*place, 1.5) << "from the start";
    // Released inside the loop so the next clip starts from no preview and the object count is not
    // raised by the previous one.
    preview_.reset();
  }
}

TEST_F(SourcePreviewTest, ALaterDecoderChoiceShowsTheAreaAndPlaysOnTheNextPress) {
  SourcePreview& preview = Make({{}, [] { return std::make_unique<LateGraph>(1); }, {}, {}});
  preview.OnPlayPreview();
  ASSERT_NE(preview.Graph(), nullptr);
  // LateGraph refuses choice 0, so the graph stays stopped on choice 1 with its area already
  // visible; the second Play starts it.
  EXPECT_EQ(preview.Graph()->VideoDecoderChoice(), 1);
  EXPECT_TRUE(win::IsWindowVisible(preview.Handle()));
  EXPECT_TRUE(preview.Graph()->IsStopped());
  preview.OnPlayPreview();
  EXPECT_TRUE(preview.Graph()->IsRunning());
}

TEST_F(SourcePreviewTest, NothingPlaysWithoutAJobDuringARunOrForAStaleIndex) {
  bool running = true;
  // The first port reports whether a conversion runs; while it returns true, Play is expected to
  // make no graph.
  SourcePreview& preview = Make({[&] { return running; }, {}, {}, {}});
  preview.OnPlayPreview();
  EXPECT_EQ(preview.Graph(), nullptr) << "a running job";
  running = false;
  // -1, and every index from the list size (2) up, is out of range for the two-job list.
  for (int index : {-1, 2, 99}) {
    CurrentJobIndex = index;
    preview.OnPlayPreview();
    EXPECT_EQ(preview.Graph(), nullptr) << index;
  }
  // An empty list makes index 0 stale as well, and the preview window is expected to stay hidden.
  JobList.RemoveAll();
  CurrentJobIndex = 0;
  preview.OnPlayPreview();
  EXPECT_EQ(preview.Graph(), nullptr);
  EXPECT_FALSE(win::IsWindowVisible(preview.Handle()));
}

TEST_F(SourcePreviewTest, TheGraphGoesWithTheWindow) {
  SourcePreview& preview = Make();
  preview.OnPlayPreview();
  ASSERT_NE(preview.Graph(), nullptr);
  // The main window goes first, taking its child: the graph is released
  // then, not later when the object is.
  main_->DestroyWindow();
  EXPECT_EQ(preview.Graph(), nullptr);
  // The object count is already back at the baseline here, before TearDown releases the preview
  // object.
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
}

}  // namespace
