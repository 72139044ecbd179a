/*
 * Tests the pacing between the video and audio renderers when they run outside a graph. Each test
 * feeds samples from its own threads through DoRenderSample, then reads the capture callbacks and
 * the shared pacing globals to see whether a call returned or was held. A call counts as held when
 * its future is not ready within a short timeout, and a released call must finish within two
 * seconds. The fixture pauses and runs both renderers and marks both streams live. Teardown sets
 * the stop-waiting flags before Stop, so no feeder thread stays blocked, and then clears the
 * shared state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/com/com_ptr.h"
#include "tests/graph/renderer_test_support.h"

namespace {

using namespace std::chrono_literals;
// One millisecond in REFERENCE_TIME units, so 40 * kMs is one frame at 25 frames a second.
constexpr REFERENCE_TIME kMs = kUnitsPerMillisecond;

// Both renderers running outside a graph, fed by the test's threads.
class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last sample times and live flags are process-wide, so they are reset first or they would
    // carry over from the previous test.
    ResetPacing();
    VideoCapture.Clear();
    AudioCapture.Clear();
    // These tests check only times and counts, so the captures store zero-filled vectors of the
    // right size instead of copying each buffer.
    VideoCapture.keepBytes = AudioCapture.keepBytes = false;
    video_ = new CTruneVideoRenderer();
    audio_ = new CTruneAudioRenderer();
    // The ComPtr members tie the filters' COM lifetime to the fixture, while the raw pointers are
    // kept for calling renderer-specific methods.
    videoRef_ = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(video_));
    audioRef_ = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(audio_));
    video_->SetMediaType(VideoType(MEDIASUBTYPE_I420, 64, 48));
    audio_->SetMediaType(PcmType());
    video_->SetCallback(&CaptureVideo);
    audio_->SetCallback(&CaptureAudio);
    // Going from stopped through paused to running follows the usual DirectShow state order, and
    // Run(0) sets the stream's start time to zero.
    ASSERT_EQ(video_->Pause(), S_OK);
    ASSERT_EQ(audio_->Pause(), S_OK);
    ASSERT_EQ(video_->Run(0), S_OK);
    ASSERT_EQ(audio_->Run(0), S_OK);
    // What pausing a connected renderer does: its stream is live from now.
    VideoStreamLive = true;
    AudioStreamLive = true;
  }
  void TearDown() override {
    // The stop-waiting flags are set before Stop so that a feeder thread still held in a pacing
    // wait can return and Stop does not wait behind it.
    video_->SetStopWaiting(TRUE);
    audio_->SetStopWaiting(TRUE);
    video_->Stop();
    audio_->Stop();
    ResetPacing();
  }

  // Builds one 64x48 I420 frame, 64*48*3/2 = 4608 bytes all set to 16, lasting 40 ms from start.
  HRESULT Video(REFERENCE_TIME start) {
    TestSample s(std::vector<uint8_t>(64 * 48 * 3 / 2, 16), start, start + 40 * kMs);
    return video_->DoRenderSample(&s);
  }
  // Builds a silent 4096-byte block, 23 ms long by default; only its times matter to the pacing.
  HRESULT Audio(REFERENCE_TIME start, REFERENCE_TIME length = 23 * kMs) {
    TestSample s(std::vector<uint8_t>(4096, 0), start, start + length);
    return audio_->DoRenderSample(&s);
  }
  // A false result is how a test sees a renderer call still held by the pacing.
  static bool Done(std::future<HRESULT>& f, std::chrono::milliseconds within) {
    return f.wait_for(within) == std::future_status::ready;
  }

  CTruneVideoRenderer* video_ = nullptr;
  CTruneAudioRenderer* audio_ = nullptr;
  ComPtr<IBaseFilter> videoRef_, audioRef_;
};

// Both streams start at 1000 ms, so the video is not ahead and must return at once.
TEST_F(PacingTest, VideoLevelWithAudioDoesNotWait) {
  Audio(1000 * kMs);
  auto f = std::async(std::launch::async, [&] { return Video(1000 * kMs); });
  ASSERT_TRUE(Done(f, 2s));
  EXPECT_EQ(VideoCapture.Items().size(), 1u);
}

// A frame at 1001 ms is 1 ms past the audio's 1000 ms and must be held. The audio block at 1023 ms
// moves the audio past it and releases the frame, whose captured otherLast is then at least its
// start.
TEST_F(PacingTest, VideoAheadWaitsUntilAudioCatchesUp) {
  Audio(1000 * kMs);
  auto f = std::async(std::launch::async, [&] { return Video(1001 * kMs); });
  EXPECT_FALSE(Done(f, 150ms));
  EXPECT_TRUE(VideoCapture.Items().empty());
  Audio(1023 * kMs);
  ASSERT_TRUE(Done(f, 2s));
  auto items = VideoCapture.Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_GE(items[0].otherLast, items[0].start);
}

// With the audio at 0, a frame at 40 ms waits, and the stop-waiting flag alone must let it return
// without stopping the filter.
TEST_F(PacingTest, StopFlagReleasesTheVideoWait) {
  Audio(0);
  auto f = std::async(std::launch::async, [&] { return Video(40 * kMs); });
  EXPECT_FALSE(Done(f, 100ms));
  video_->SetStopWaiting(TRUE);
  ASSERT_TRUE(Done(f, 2s));
}

// The callback is cleared before Stop, so the released frame reaches no capture. Stop runs on its
// own thread and must not block on the held streaming call.
TEST_F(PacingTest, StopReleasesTheVideoWaitAndClearedCallbackDeliversNothing) {
  Audio(0);
  auto f = std::async(std::launch::async, [&] { return Video(40 * kMs); });
  EXPECT_FALSE(Done(f, 100ms));
  video_->SetCallback(nullptr);
  auto stopped = std::async(std::launch::async, [&] { return video_->Stop(); });
  ASSERT_TRUE(Done(stopped, 2s));
  ASSERT_TRUE(Done(f, 2s));
  EXPECT_TRUE(VideoCapture.Items().empty());
}

// The 25 frames cover 0 to 960 ms and stall at 40 ms, because the audio is still at 0. The audio's
// end of stream must release that frame and every later one.
TEST_F(PacingTest, AudioEndOfStreamReleasesTheVideoAndLosesNoTail) {
  Audio(0);
  auto f = std::async(std::launch::async, [&] {
    for (int i = 0; i < 25; ++i) Video(i * 40 * kMs);
    return S_OK;
  });
  EXPECT_FALSE(Done(f, 100ms));
  audio_->OnEndOfStream();  // the sound ended before the pictures
  ASSERT_TRUE(Done(f, 2s));
  EXPECT_EQ(VideoCapture.Items().size(), 25u);
}

// With the video at 0, the audio loop stalls once its lead passes kAudioLeadLimit. The video's end
// of stream must then let every one of the 200 blocks through.
TEST_F(PacingTest, VideoEndOfStreamReleasesTheAudioAndLosesNoTail) {
  Video(0);
  auto f = std::async(std::launch::async, [&] {
    for (int i = 0; i < 200; ++i) Audio(i * 23 * kMs);  // 4.6 s of sound
    return S_OK;
  });
  EXPECT_FALSE(Done(f, 150ms));
  video_->OnEndOfStream();
  ASSERT_TRUE(Done(f, 2s));
  EXPECT_EQ(AudioCapture.Items().size(), 200u);
}

TEST_F(PacingTest, WithoutAnAudioStreamTheVideoNeverWaits) {
  // An audio renderer that never got a sample and whose input is not
  // connected holds nothing: a source without sound.
  audio_->Stop();
  // After the audio renderer is stopped, 50 frames covering 0 to 1960 ms must all pass without any
  // audio.
  auto f = std::async(std::launch::async, [&] {
    for (int i = 0; i < 50; ++i) Video(i * 40 * kMs);
    return S_OK;
  });
  ASSERT_TRUE(Done(f, 2s));
  EXPECT_EQ(VideoCapture.Items().size(), 50u);
}

// With both streams at 1000 ms, a block exactly kAudioLeadLimit later still returns. A block one
// unit later waits and sets AudioAheadFlag. A frame at 1040 ms cuts the lead to kAudioLeadLimit +
// 1 - 40 ms, which releases the audio and clears the flag.
TEST_F(PacingTest, AudioMayLeadByOneAndAHalfSecondsButNoMore) {
  Audio(1000 * kMs);
  Video(1000 * kMs);
  auto exact = std::async(std::launch::async, [&] { return Audio(1000 * kMs + kAudioLeadLimit); });
  ASSERT_TRUE(Done(exact, 2s));
  auto beyond = std::async(std::launch::async, [&] { return Audio(1000 * kMs + kAudioLeadLimit + 1); });
  EXPECT_FALSE(Done(beyond, 150ms));
  EXPECT_EQ(AudioAheadFlag.load(), 1);
  // While the audio waits the video is not held, so it can catch up.
  auto v = std::async(std::launch::async, [&] { return Video(1040 * kMs); });
  ASSERT_TRUE(Done(v, 2s));
  ASSERT_TRUE(Done(beyond, 2s));
  EXPECT_EQ(AudioAheadFlag.load(), 0);
}

// An audio block at 2 * kAudioLeadLimit against video at 0 waits, and a Stop on another thread
// must finish and release it.
TEST_F(PacingTest, StopReleasesTheAudioWait) {
  Video(0);
  auto f = std::async(std::launch::async, [&] { return Audio(2 * kAudioLeadLimit); });
  EXPECT_FALSE(Done(f, 100ms));
  auto stopped = std::async(std::launch::async, [&] { return audio_->Stop(); });
  ASSERT_TRUE(Done(stopped, 2s));
  ASSERT_TRUE(Done(f, 2s));
}

// The renderers go back to paused from running, and samples 5 s and 9 s ahead of the other stream
// must still return, since the test expects no pacing while paused.
TEST_F(PacingTest, PausedGraphNeverWaits) {
  video_->Pause();
  audio_->Pause();
  Audio(0);
  auto f = std::async(std::launch::async, [&] { return Video(5000 * kMs); });
  ASSERT_TRUE(Done(f, 2s));
  auto g = std::async(std::launch::async, [&] { return Audio(9000 * kMs); });
  ASSERT_TRUE(Done(g, 2s));
}

// Two streams fed as fast as their threads go, one of them slowed by a
// busy consumer: the callbacks see strictly increasing times, the video is
// never ahead of the audio and the audio never more than 1.5 s ahead.
void FeedBoth(PacingTest* t, CTruneVideoRenderer* video, CTruneAudioRenderer* audio, bool slowAudio) {
  constexpr int kFrames = 100;             // 4 s at 25 frames a second
  // 4000 / 23 + 1 = 174 blocks, the last starting at 173 * 23 = 3979 ms.
  constexpr int kBlocks = 4000 / 23 + 1;   // 4 s of 23 ms blocks
  auto v = std::async(std::launch::async, [&] {
    for (int i = 0; i < kFrames; ++i) {
      TestSample s(std::vector<uint8_t>(64 * 48 * 3 / 2, 16), i * 40 * kMs, (i + 1) * 40 * kMs);
      video->DoRenderSample(&s);
      // When the audio is not the slow side, this 2 ms sleep makes the video the slower feeder.
      if (!slowAudio) std::this_thread::sleep_for(2ms);
    }
    // The end of stream releases whatever part of the audio is still waiting on the video.
    video->OnEndOfStream();
  });
  auto a = std::async(std::launch::async, [&] {
    for (int i = 0; i < kBlocks; ++i) {
      TestSample s(std::vector<uint8_t>(4096, 0), i * 23 * kMs, (i + 1) * 23 * kMs);
      audio->DoRenderSample(&s);
      // This sleep makes the audio the slower feeder.
      if (slowAudio) std::this_thread::sleep_for(1ms);
    }
    // The end of stream releases whatever part of the video is still waiting on the audio.
    audio->OnEndOfStream();
  });
  // The 30 s bound turns a deadlock into a test failure instead of a hang.
  ASSERT_EQ(v.wait_for(30s), std::future_status::ready);
  ASSERT_EQ(a.wait_for(30s), std::future_status::ready);
  auto frames = VideoCapture.Items();
  auto blocks = AudioCapture.Items();
  ASSERT_EQ(frames.size(), size_t(kFrames));
  ASSERT_EQ(blocks.size(), size_t(kBlocks));
  // Strictly increasing start times rule out reordered or repeated deliveries.
  for (size_t i = 1; i < frames.size(); ++i) ASSERT_GT(frames[i].start, frames[i - 1].start);
  for (size_t i = 1; i < blocks.size(); ++i) ASSERT_GT(blocks[i].start, blocks[i - 1].start);
  // Until the other stream has ended, the lead stays within its bound.
  for (const auto& f : frames) {
    // Frames are checked only up to the last audio start of 3979 ms; every frame here starts at or
    // before 99 * 40 = 3960 ms.
    if (f.start <= (kBlocks - 1) * 23 * kMs) {
      EXPECT_LE(f.start, f.otherLast) << "video ahead at " << f.start;
    }
  }
  for (const auto& b : blocks) {
    // Blocks are checked only up to the last frame start of 3960 ms, because later blocks arrive
    // after the video has ended and are not held.
    if (b.start <= (kFrames - 1) * 40 * kMs) {
      EXPECT_LE(b.start - b.otherLast, kAudioLeadLimit) << "audio too far ahead at " << b.start;
    }
  }
}

TEST_F(PacingTest, LeadStaysWithinBoundWhenTheAudioIsSlow) { FeedBoth(this, video_, audio_, true); }

TEST_F(PacingTest, LeadStaysWithinBoundWhenTheVideoIsSlow) { FeedBoth(this, video_, audio_, false); }

// Function-pointer callbacks cannot carry state, so these globals let the callback and the test
// signal each other.
std::atomic<bool> g_callbackEntered{false}, g_releaseCallback{false};
// Signals that it has been entered, then spins until released, which keeps the streaming thread
// inside the callback.
int BlockingVideoCallback(int, const uint8_t*, int64_t, int64_t) {
  g_callbackEntered = true;
  while (!g_releaseCallback) std::this_thread::sleep_for(1ms);
  return 1;
}

// The frame at 0 is not ahead of the audio at 0, so it enters the callback at once. Every control
// call on the other thread must then finish within 2 s while that callback is still held.
TEST_F(PacingTest, ControlCallsDoNotWaitForABlockedCallback) {
  g_callbackEntered = false;
  g_releaseCallback = false;
  video_->SetCallback(&BlockingVideoCallback);
  auto f = std::async(std::launch::async, [&] { return Video(0); });
  while (!g_callbackEntered) std::this_thread::sleep_for(1ms);
  // The job's end: stop flags, callbacks cleared, graph stopped; none of
  // these waits on the streaming thread held in the callback.
  auto control = std::async(std::launch::async, [&] {
    video_->SetStopWaiting(TRUE);
    video_->SetCallback(nullptr);
    // The values written by GetVideoFormat are unused; what matters is that the call returns while
    // the callback is held.
    int w, h, b, r, p;
    double fps;
    video_->GetVideoFormat(&w, &h, &b, &r, &fps, &p);
    return video_->Stop();
  });
  EXPECT_TRUE(Done(control, 2s));
  g_releaseCallback = true;  // what the feed stop flag does for the ring callbacks
  ASSERT_TRUE(Done(f, 2s));
}

}  // namespace
