/*
 * Builds a filter graph from a media file through the splitter and libavcodec decoders straight
 * into the two Trune renderers, then checks what their sample callbacks receive and that stopping
 * returns while a callback or the pacing wait is holding a renderer. RendererGraph::Open builds
 * the graph, Start does what a job does at its start (formats, callbacks, stop flags cleared,
 * Run), and End does what a job does at its end, in the order stop flags, Stop, callbacks cleared.
 * The default callbacks fill the global VideoCapture and AudioCapture, which SetUp empties before
 * each test along with the pacing state. The blocking tests swap in an audio callback that stays
 * inside the renderer until a global flag releases it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/kit/async_file_source.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "tests/graph/renderer_test_support.h"
#include "tests/support/decode_chain.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
constexpr LONG kCompletionGuardMs = 60'000;  // against a hang, not a speed limit

// file -> source -> splitter -> libavcodec decoders -> the two renderers,
// connected directly. A renderer whose stream the file lacks stays in the
// graph unconnected, as the converter's graphs may leave it.
struct RendererGraph {
  ComPtr<IFilterGraph> graph;
  ComPtr<IMediaControl> control;
  ComPtr<IMediaEventEx> events;
  // The raw pointers are for calls specific to the renderer classes; the ComPtr fields below hold
  // the same objects as IBaseFilter for the graph.
  CTruneVideoRenderer* video = new CTruneVideoRenderer();
  CTruneAudioRenderer* audio = new CTruneAudioRenderer();
  ComPtr<IBaseFilter> videoRef{static_cast<IBaseFilter*>(video)};
  ComPtr<IBaseFilter> audioRef{static_cast<IBaseFilter*>(audio)};

  HRESULT Open(const std::string& path) {
    RegisterMediaGraphClasses();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IFilterGraph::kIid, graph.PutVoid());
    if (FAILED(hr)) return hr;
    control = graph.As<IMediaControl>();
    events = graph.As<IMediaEventEx>();
    graph.As<IMediaFilter>()->SetSyncSource(nullptr);  // as fast as the renderers take it
    graph->AddFilter(videoRef.Get(), L"Trune Video Renderer");
    graph->AddFilter(audioRef.Get(), L"Trune Audio Renderer");
    // For each decoded stream the chain asks for a pin: video goes to the video renderer's input,
    // everything else to the audio renderer's.
    return BuildDecodeChain(graph.Get(), path, [&](bool isVideo) -> IPin* {
      return isVideo ? static_cast<CBasePin*>(video->InputPin()) : audio->InputPin();
    });
  }

  // The job's start: formats asked, callbacks set, stop flags cleared, run.
  HRESULT Start(RendererSampleCallback onVideo = &CaptureVideo, RendererSampleCallback onAudio = &CaptureAudio) {
    int w, h, b, r, p;
    double fps;
    video->GetVideoFormat(&w, &h, &b, &r, &fps, &p);
    int tag, ch, rate, bits, bps;
    audio->GetAudioFormat(&tag, &ch, &rate, &bits, &bps);
    video->SetCallback(onVideo);
    audio->SetCallback(onAudio);
    video->SetStopWaiting(FALSE);
    audio->SetStopWaiting(FALSE);
    return control->Run();
  }

  // The job's end: stop flags, stop, callbacks cleared.
  HRESULT End() {
    // The stop flags come before Stop, so a renderer waiting inside a callback or in its pacing is
    // let go instead of holding Stop up.
    video->SetStopWaiting(TRUE);
    audio->SetStopWaiting(TRUE);
    HRESULT hr = control->Stop();
    // Callbacks are cleared only after Stop has returned, when no sample can still be on its way
    // to them.
    video->SetCallback(nullptr);
    audio->SetCallback(nullptr);
    return hr;
  }

  LONG WaitForCompletion() {
    LONG code = 0;
    // The guard bounds the wait; the tests compare the returned event code with EC_COMPLETE.
    events->WaitForCompletion(kCompletionGuardMs, &code);
    return code;
  }
};

class RendererGraphTest : public ::testing::Test {
 protected:
  // One temporary folder for the whole suite; each test makes its own clip in it under its own
  // name.
  static void SetUpTestSuite() { folder_ = new TempFolder(); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ResetPacing();
    VideoCapture.Clear();
    AudioCapture.Clear();
    VideoCapture.keepBytes = AudioCapture.keepBytes = false;
  }
  void TearDown() override { ResetPacing(); }

  static TempFolder* folder_;
};
TempFolder* RendererGraphTest::folder_ = nullptr;

void ExpectIncreasing(const std::vector<Delivered>& items) {
  // Start times must rise strictly from one sample to the next: a repeated or backward stamp fails
  // at its index.
  for (size_t i = 1; i < items.size(); ++i) ASSERT_GT(items[i].start, items[i - 1].start) << "sample " << i;
}

TEST_F(RendererGraphTest, DeliversEveryFrameAndTheWholeSound) {
  const std::string clip = MakeMediaClip(folder_->Path(), "clip.mp4", ClipKind::kVideoAudio, 3.0, 320, 240);
  ASSERT_FALSE(clip.empty());
  RendererGraph g;
  ASSERT_EQ(g.Open(clip), S_OK);
  int w = 0, h = 0, b, r, pixel = 0;
  double fps = 0;
  ASSERT_EQ(g.video->GetVideoFormat(&w, &h, &b, &r, &fps, &pixel), S_OK);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_NEAR(fps, 25.0, 0.01);
  EXPECT_EQ(pixel, kTrunePixelI420);
  ASSERT_EQ(g.Start(), S_OK);
  EXPECT_EQ(g.WaitForCompletion(), EC_COMPLETE);
  EXPECT_EQ(g.End(), S_OK);

  auto frames = VideoCapture.Items();
  // 3 s at 25 a second gives 75 frames.
  EXPECT_EQ(frames.size(), 75u);
  ExpectIncreasing(frames);
  // Each I420 frame of 320x240 holds 320 * 240 * 3 / 2 = 115200 bytes.
  for (const auto& f : frames) ASSERT_EQ(f.bytes.size(), 320u * 240 * 3 / 2);
  auto blocks = AudioCapture.Items();
  ExpectIncreasing(blocks);
  // Bytes divided by 4 count four-byte sample frames; 3 s at 44100 Hz is 132300, give or take
  // 1024.
  EXPECT_NEAR(static_cast<double>(AudioCapture.bytes.load() / 4), 3.0 * 44100, 1024);
}

TEST_F(RendererGraphTest, AudioOnlySourceDeliversTheWholeSound) {
  const std::string clip = MakeMediaClip(folder_->Path(), "tone.m4a", ClipKind::kAudioOnly, 3.0);
  ASSERT_FALSE(clip.empty());
  RendererGraph g;
  ASSERT_EQ(g.Open(clip), S_OK);
  ASSERT_EQ(g.Start(), S_OK);
  EXPECT_EQ(g.WaitForCompletion(), EC_COMPLETE);
  g.End();
  EXPECT_TRUE(VideoCapture.Items().empty());
  ExpectIncreasing(AudioCapture.Items());
  EXPECT_NEAR(static_cast<double>(AudioCapture.bytes.load() / 4), 3.0 * 44100, 1024);
}

// The audio renderer stays unconnected here; reaching EC_COMPLETE shows it does not keep the graph
// from completing.
TEST_F(RendererGraphTest, VideoOnlySourceIsNotHeldByTheIdleAudioRenderer) {
  const std::string clip = MakeMediaClip(folder_->Path(), "silent.mp4", ClipKind::kVideoOnly, 3.0, 176, 144);
  ASSERT_FALSE(clip.empty());
  RendererGraph g;
  ASSERT_EQ(g.Open(clip), S_OK);
  ASSERT_EQ(g.Start(), S_OK);
  EXPECT_EQ(g.WaitForCompletion(), EC_COMPLETE);
  g.End();
  auto frames = VideoCapture.Items();
  EXPECT_EQ(frames.size(), 75u);
  ExpectIncreasing(frames);
  // 176 x 144 is already padded: 16-multiple width, even height.
  if (!frames.empty()) {
    EXPECT_EQ(frames.front().bytes.size(), 176u * 144 * 3 / 2);
  }
}

std::atomic<bool> g_audioBlocked{false}, g_releaseAudio{false};
// Records the block, reports that it is held, then stays in the callback until the test releases
// it.
int BlockingAudio(int size, const uint8_t* data, int64_t start, int64_t stop) {
  CaptureAudio(size, data, start, stop);
  g_audioBlocked = true;
  // A full ring holds its renderer like this until the feed stop flag.
  while (!g_releaseAudio) std::this_thread::sleep_for(1ms);
  return 1;
}

TEST_F(RendererGraphTest, StopReturnsWhileTheRenderersAreBlocked) {
  const std::string clip = MakeMediaClip(folder_->Path(), "block.mp4", ClipKind::kVideoAudio, 3.0, 320, 240);
  ASSERT_FALSE(clip.empty());
  g_audioBlocked = false;
  g_releaseAudio = false;
  RendererGraph g;
  ASSERT_EQ(g.Open(clip), S_OK);
  ASSERT_EQ(g.Start(&CaptureVideo, &BlockingAudio), S_OK);
  while (!g_audioBlocked) std::this_thread::sleep_for(1ms);
  // The audio sits in its callback, so the video soon sits in its pacing wait.
  std::this_thread::sleep_for(200ms);
  // With the audio held, the video renderer has stopped short of the clip's 75 frames.
  EXPECT_LT(VideoCapture.Items().size(), 75u);
  // End runs on another thread and is given 10 s, so a hang fails the test instead of freezing it.
  auto ended = std::async(std::launch::async, [&] {
    g.video->SetStopWaiting(TRUE);
    g.audio->SetStopWaiting(TRUE);
    // Released only after the stop flags are set, as a real job's feed stop does.
    g_releaseAudio = true;  // the feed stop flag of a real job
    return g.End();
  });
  ASSERT_EQ(ended.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(ended.get(), S_OK);
}

TEST_F(RendererGraphTest, StopReleasesAVideoWaitWithoutTheStopFlag) {
  const std::string clip = MakeMediaClip(folder_->Path(), "wait.mp4", ClipKind::kVideoAudio, 3.0, 320, 240);
  ASSERT_FALSE(clip.empty());
  g_audioBlocked = false;
  g_releaseAudio = false;
  RendererGraph g;
  ASSERT_EQ(g.Open(clip), S_OK);
  ASSERT_EQ(g.Start(&CaptureVideo, &BlockingAudio), S_OK);
  while (!g_audioBlocked) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(100ms);
  // The audio is released before Stop, so only the video's pacing wait is left to end.
  g_releaseAudio = true;
  // Stop alone: leaving State_Running ends the pacing wait.
  auto stopped = std::async(std::launch::async, [&] { return g.control->Stop(); });
  ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
  // End afterwards clears the callbacks and flags for the graph's teardown.
  g.End();
}

}  // namespace
