/*
 * Plays generated media files through the real filter graph. The sinks decode-side are the test's
 * own CountingSink objects, put at the end of the chain by PlaybackGraph::Open through
 * BuildDecodeChain. The tests check frame counts, timestamps, seek ranges, error events, Stop
 * while streaming threads are held, and that every COM object is freed, by comparing
 * CUnknown::LiveObjects with a baseline taken in SetUp. The usual order is: create the sinks and
 * hold references, build and run the graph inside a scope, let the graph go, then release the
 * sinks and compare. The stream-time tests swap in a reference clock driven by FakeMilliseconds to
 * step time by hand. Smaller tests cover the file source, the splitter on bad input, and several
 * containers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/kit/async_file_source.h"
#include "platform/dshow/av/av_audio_decoder.h"
#include "platform/dshow/av/av_splitter.h"
#include "platform/dshow/av/av_video_decoder.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/runtime/base_reference_clock.h"
#include "platform/dshow/runtime/filter_graph.h"
#include "platform/dshow/filter_kit.h"
#include "tests/platform/dshow/runtime/fake_milliseconds.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/case_names.h"
#include "tests/support/decode_chain.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// Reference-time units in one second, used for all timestamps below.
constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
// Guards against a dead-lock hanging the run; not a speed limit.
constexpr LONG kCompletionGuardMs = 60'000;

// file -> source -> splitter -> video decoder -> video sink
//                          \-> audio decoder -> audio sink
struct PlaybackGraph {
  // The graph and three interfaces queried from it. video and audio are non-owning pointers to the
  // sinks, set by Open when it places each one.
  ComPtr<IFilterGraph> graph;
  ComPtr<IMediaControl> control;
  ComPtr<IMediaEventEx> events;
  ComPtr<IMediaSeeking> seeking;
  CountingSink* video = nullptr;
  CountingSink* audio = nullptr;

  // Builds the graph for a file; the sinks are the given objects.
  HRESULT Open(const std::string& path, CountingSink* videoSink, CountingSink* audioSink) {
    // Removing the reference clock makes playback run unpaced, so a 3-second clip completes as
    // fast as it decodes. For each stream, the callback adds the matching sink, records it, and
    // returns the input pin to connect to.
    RegisterMediaGraphClasses();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IFilterGraph::kIid, graph.PutVoid());
    if (FAILED(hr)) return hr;
    control = graph.As<IMediaControl>();
    events = graph.As<IMediaEventEx>();
    seeking = graph.As<IMediaSeeking>();
    graph.As<IMediaFilter>()->SetSyncSource(nullptr);
    return BuildDecodeChain(graph.Get(), path, [&](bool isVideo) -> IPin* {
      CountingSink* sink = isVideo ? videoSink : audioSink;
      graph->AddFilter(sink, isVideo ? L"video sink" : L"audio sink");
      (isVideo ? video : audio) = sink;
      return sink->InputPin();
    });
  }

  // Returns -1 when Run fails, otherwise the event code. code starts at 0, so a wait that writes
  // nothing never reads as EC_COMPLETE.
  LONG RunToCompletion() {
    if (FAILED(control->Run())) return -1;
    LONG code = 0;
    events->WaitForCompletion(kCompletionGuardMs, &code);
    return code;
  }
};

// Within this void helper, ASSERT_GT returns from the helper only; the calling test goes on.
void ExpectStrictlyIncreasing(const std::vector<CountingSink::Received>& samples) {
  for (std::size_t i = 1; i < samples.size(); ++i)
    ASSERT_GT(samples[i].absolute, samples[i - 1].absolute) << "sample " << i;
}

// Sums whole audio frames per sample; integer division drops any partial frame in a block. With
// blockAlign 4, a 4096-byte block counts 1024 frames.
long long AudioFrames(const std::vector<CountingSink::Received>& samples, int blockAlign) {
  long long total = 0;
  for (const auto& s : samples) total += s.length / blockAlign;
  return total;
}

// One 3-second 320x240 clip is generated per suite and shared by every test. SetUp fails each test
// when generation failed, then records the live-object baseline.
class GraphPlaybackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    clip_ = MakeMediaClip(folder_->Path(), "clip.mp4", ClipKind::kVideoAudio, 3.0, 320, 240);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(clip_.empty());
    baseline_ = CUnknown::LiveObjects();
  }

  static TempFolder* folder_;
  static std::string clip_;
  long baseline_ = 0;
};
TempFolder* GraphPlaybackTest::folder_ = nullptr;
std::string GraphPlaybackTest::clip_;

TEST_F(GraphPlaybackTest, RunsToCompletionWithEveryFrameInOrder) {
  auto* video = new CountingSink(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  auto* audio = new CountingSink(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  {
    PlaybackGraph g;
    ASSERT_EQ(g.Open(clip_, video, audio), S_OK);
    LONGLONG duration = 0;
    ASSERT_EQ(g.seeking->GetDuration(&duration), S_OK);
    EXPECT_NEAR(static_cast<double>(duration) / kSecond, 3.0, 0.1);

    EXPECT_EQ(g.RunToCompletion(), EC_COMPLETE);
    auto frames = video->Samples();
    // 3 seconds at 25 frames a second gives 75 frames.
    EXPECT_EQ(frames.size(), 75u);  // 3 s at 25 frames a second
    ExpectStrictlyIncreasing(frames);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().absolute, 0);
    // 320x240 I420: rows of 320 bytes, chroma 160, nothing else.
    EXPECT_EQ(frames.front().length, 320 * 240 * 3 / 2);

    auto blocks = audio->Samples();
    ExpectStrictlyIncreasing(blocks);
    // Each audio block stays within the decoder's declared maximum size.
    for (const auto& b : blocks) EXPECT_LE(b.length, CAvAudioDecoder::kMaxBlockBytes);
    // 44.1 kHz stereo, 16 bits: within one codec frame of 3 s.
    EXPECT_NEAR(static_cast<double>(AudioFrames(blocks, 4)), 3.0 * 44100, 1024);

    LONG state = -1;
    // EC_COMPLETE does not stop the graph; it stays Running until Stop.
    g.control->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    EXPECT_EQ(g.control->Stop(), S_OK);
  }
  // The sinks are released last, after the graph; only then must the count be back to the
  // baseline.
  videoRef.Reset();
  audioRef.Reset();
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
}

TEST_F(GraphPlaybackTest, SeekingYieldsOnlyTheAskedRange) {
  auto* video = new CountingSink(MEDIATYPE_Video);
  auto* audio = new CountingSink(MEDIATYPE_Audio);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  PlaybackGraph g;
  ASSERT_EQ(g.Open(clip_, video, audio), S_OK);
  LONGLONG start = 1 * kSecond, stop = 2 * kSecond;
  ASSERT_EQ(g.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning),
            S_OK);
  ASSERT_EQ(g.RunToCompletion(), EC_COMPLETE);

  auto frames = video->Samples();
  // Frames start every 40 ms from 1 s up to, but not including, 2 s: 1000 ms / 40 ms = 25 frames.
  // The last one is at 1.96 s.
  EXPECT_EQ(frames.size(), 25u);
  ASSERT_FALSE(frames.empty());
  ExpectStrictlyIncreasing(frames);
  EXPECT_EQ(frames.front().absolute, 1 * kSecond);
  EXPECT_LT(frames.back().absolute, 2 * kSecond);
  auto blocks = audio->Samples();
  ASSERT_FALSE(blocks.empty());
  ExpectStrictlyIncreasing(blocks);
  EXPECT_GE(blocks.front().absolute, 1 * kSecond);
  // The end of the last audio block, its start plus its duration, may not pass the stop time.
  EXPECT_LE(blocks.back().absolute + (blocks.back().stop - blocks.back().start), 2 * kSecond);
  // One second of 44.1 kHz audio gives 44100 frames, within 2.
  EXPECT_NEAR(static_cast<double>(AudioFrames(blocks, 4)), 44100, 2);
  LONGLONG current = 0;
  ASSERT_EQ(g.seeking->GetCurrentPosition(&current), S_OK);
  // After completion, the current position lies inside the asked range.
  EXPECT_GE(current, 1 * kSecond);
  EXPECT_LT(current, 2 * kSecond);

  // Seeking again while running restarts the streams at the new start.
  video->Clear();
  // The graph is still running here. This seek restarts playback at 0 with a new stop, and a
  // second EC_COMPLETE arrives without another Run.
  audio->Clear();
  LONGLONG again = 0, end = 1 * kSecond;
  ASSERT_EQ(g.seeking->SetPositions(&again, AM_SEEKING_AbsolutePositioning, &end, AM_SEEKING_AbsolutePositioning),
            S_OK);
  LONG code = 0;
  ASSERT_EQ(g.events->WaitForCompletion(kCompletionGuardMs, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  frames = video->Samples();
  EXPECT_EQ(frames.size(), 25u);
  if (!frames.empty()) {
    EXPECT_EQ(frames.front().absolute, 0);
  }
  g.control->Stop();
}

TEST_F(GraphPlaybackTest, StopReleasesAStreamBlockedInASink) {
  auto* video = new BlockingSink(MEDIATYPE_Video);
  auto* audio = new BlockingSink(MEDIATYPE_Audio);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  {
    PlaybackGraph g;
    ASSERT_EQ(g.Open(clip_, video, audio), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Both streaming threads are held inside the sinks before Stop is called.
    video->WaitUntilBlocked();
    audio->WaitUntilBlocked();
    // Stop runs on another thread, so a dead-lock shows as a wait_for timeout instead of hanging
    // the test thread.
    auto stopped = std::async(std::launch::async, [&] { return g.control->Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(kCompletionGuardMs)), std::future_status::ready)
        << "Stop dead-locked";
    EXPECT_EQ(stopped.get(), S_OK);
  }
  videoRef.Reset();
  audioRef.Reset();
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
}

TEST_F(GraphPlaybackTest, RepeatedOpenRunStopCloseLeaksNothing) {
  for (int round = 0; round < 3; ++round) {
    auto* video = new CountingSink(MEDIATYPE_Video);
    auto* audio = new CountingSink(MEDIATYPE_Audio);
    ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
    {
      PlaybackGraph g;
      ASSERT_EQ(g.Open(clip_, video, audio), S_OK);
      ASSERT_EQ(g.control->Run(), S_OK);
      // Rounds 0 and 1 stop mid-stream and round 2 after completion. Each round must return the
      // live-object count to the baseline.
      if (round == 2) {
        LONG code = 0;
        g.events->WaitForCompletion(kCompletionGuardMs, &code);
        EXPECT_EQ(code, EC_COMPLETE);
      }
      ASSERT_EQ(g.control->Stop(), S_OK);
    }
    videoRef.Reset();
    audioRef.Reset();
    EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "round " << round;
  }
}

TEST_F(GraphPlaybackTest, ARefusingSinkAbortsTheGraphWithAnError) {
  auto* video = new CountingSink(MEDIATYPE_Video);
  auto* audio = new CountingSink(MEDIATYPE_Audio);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  // The video sink fails every sample, so the graph reports EC_ERRORABORT instead of EC_COMPLETE.
  video->FailWith(E_FAIL);
  PlaybackGraph g;
  ASSERT_EQ(g.Open(clip_, video, audio), S_OK);
  EXPECT_EQ(g.RunToCompletion(), EC_ERRORABORT);
  g.control->Stop();
}

// Stream time across pauses, stops and seeks, on a clock the test moves by
// hand: a run after a pause goes on from the stream time the pause held,
// however long the pause lasted; a first run, a stop or a seek starts it
// afresh. While paused no sample shows ahead of the stream time, not even
// one that was waiting for its time when the pause came.
struct StreamTimeStep {
  // kClock moves the hand-driven clock by ms; kSeekToStart seeks to 0 with the stop unchanged.
  enum Kind { kRun, kPause, kStop, kSeekToStart, kClock } kind;
  LONG ms = 0;  // kClock: how far the clock moves
};

struct StreamTimeCase {
  const char* name;
  std::vector<StreamTimeStep> steps;  // the last is a run
  bool resumes;                       // from the last pause's stream time
};

// Combines the fixture, with its shared clip and baseline, with the case parameter.
class GraphStreamTimeTest : public GraphPlaybackTest, public ::testing::WithParamInterface<StreamTimeCase> {};

TEST_P(GraphStreamTimeTest, RunAfterAPauseGoesOnFromThePausedStreamTime) {
  // The duration of one picture at 25 a second.
  constexpr REFERENCE_TIME kFrame = kSecond / 25;
  using Step = StreamTimeStep;
  auto* video = new CountingSink(MEDIATYPE_Video);
  auto* audio = new CountingSink(MEDIATYPE_Audio);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  FakeMilliseconds ms;
  ReferenceClockSetup setup;
  setup.milliseconds = &ms;
  setup.adviseThread = false;
  // The clock reads its milliseconds from ms, so time moves only when the test calls Advance.
  ComPtr<CBaseReferenceClock> clock(new CBaseReferenceClock(nullptr, nullptr, setup));
  {
    PlaybackGraph g;
    ASSERT_EQ(g.Open(clip_, video, audio), S_OK);
    // Replaces the null clock Open set, so samples now wait for their times on this clock.
    ASSERT_EQ(g.graph.As<IMediaFilter>()->SetSyncSource(clock.Get()), S_OK);
    // Stream time as the video sink sees it: clock time minus the sink's start time.
    auto streamTime = [&] {
      REFERENCE_TIME now = 0;
      clock->GetTime(&now);
      return now - video->StartTime();
    };
    // Polls every 5 ms until done() holds or the guard runs out, then returns done() once more.
    auto waitFor = [](const std::function<bool()>& done) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompletionGuardMs);
      while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return done();
    };
    // running is true only after the last control call was Run. paused holds the stream time of
    // the last pause taken from a run.
    bool running = false;
    std::optional<REFERENCE_TIME> paused;
    for (const Step& step : GetParam().steps) {
      switch (step.kind) {
        case Step::kRun:
          ASSERT_EQ(g.control->Run(), S_OK);
          running = true;
          break;
        case Step::kPause: {
          const bool fromRun = running;
          if (fromRun) {
            // Every picture due is shown; the next one waits for its time.
            const REFERENCE_TIME reached = streamTime();
            // For example, at 1000 ms, reached / kFrame = 25, so 26 pictures are due (0 ms through
            // 1000 ms). The wait ends once more than 25 have arrived.
            ASSERT_TRUE(waitFor([&] { return REFERENCE_TIME(video->Samples().size()) > reached / kFrame; }))
                << video->Samples().size() << " pictures by " << reached;
          }
          ASSERT_EQ(g.control->Pause(), S_OK);
          running = false;
          // A pause from stopped records no stream time; the case with a pause before any run
          // expects a fresh start.
          if (!fromRun) break;
          paused = streamTime();
          // The pause is what is looked at: it lasts a while.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          // No sample shown so far may start after the paused stream time.
          for (CountingSink* sink : {video, audio})
            for (const CountingSink::Received& r : sink->Samples()) EXPECT_LE(r.start, *paused) << "shown while paused";
          break;
        }
        case Step::kStop:
          ASSERT_EQ(g.control->Stop(), S_OK);
          video->Clear();
          audio->Clear();
          running = false;
          break;
        case Step::kSeekToStart: {
          // NoPositioning leaves the stop position as it was.
          LONGLONG start = 0;
          ASSERT_EQ(g.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
                    S_OK);
          video->Clear();
          audio->Clear();
          break;
        }
        case Step::kClock:
          ms.Advance(step.ms);
          break;
      }
    }
    ASSERT_TRUE(running);
    const REFERENCE_TIME now = streamTime();
    if (GetParam().resumes) {
      ASSERT_TRUE(paused);
      // Since the clock moves only by Advance, the stream time after resuming equals the paused
      // one exactly. In "a pause", it stays at 1000 ms despite the 3000 ms spent paused.
      EXPECT_EQ(now, *paused) << "the pause counted in the stream time";
    } else {
      // Afresh: the first samples are due at once.
      EXPECT_LE(now, 0);
      // A fresh start puts the stream time at or just before 0, within a tenth of a second.
      EXPECT_GT(now, -kSecond / 10);
    }
    // The held pictures come as soon as the clock moves on.
    const std::size_t shown = video->Samples().size();
    // Advancing 100 ms covers at least two picture times, so at least one more picture must
    // arrive.
    ms.Advance(100);
    EXPECT_TRUE(waitFor([&] { return video->Samples().size() > shown; }));
    ASSERT_EQ(g.control->Stop(), S_OK);
  }
  videoRef.Reset();
  audioRef.Reset();
  clock.Reset();
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
}

using S = StreamTimeStep;
// Each case's name field becomes its test name through NameFromField.
INSTANTIATE_TEST_SUITE_P(
    Holds, GraphStreamTimeTest,
    ::testing::Values(
        StreamTimeCase{"a pause", {{S::kRun}, {S::kClock, 1'000}, {S::kPause}, {S::kClock, 3'000}, {S::kRun}}, true},
        StreamTimeCase{"two pauses, one long",
                       {{S::kRun}, {S::kClock, 500}, {S::kPause}, {S::kClock, 2'000}, {S::kRun}, {S::kClock, 700},
                        {S::kPause}, {S::kClock, 60'000}, {S::kRun}},
                       true},
        StreamTimeCase{"a pause before any run", {{S::kPause}, {S::kClock, 1'000}, {S::kRun}}, false},
        StreamTimeCase{"a stop", {{S::kRun}, {S::kClock, 1'000}, {S::kStop}, {S::kClock, 1'000}, {S::kRun}}, false},
        StreamTimeCase{"a stop while paused",
                       {{S::kRun}, {S::kClock, 1'000}, {S::kPause}, {S::kClock, 1'000}, {S::kStop}, {S::kRun}},
                       false},
        StreamTimeCase{"a seek while paused",
                       {{S::kRun}, {S::kClock, 1'000}, {S::kPause}, {S::kSeekToStart}, {S::kClock, 1'000}, {S::kRun}},
                       false}),
    testsupport::NameFromField(&StreamTimeCase::name));

// A video sink that notes its streaming thread and counts the pictures it
// was given while not running.
class WatchedSink : public CountingSink {
 public:
  WatchedSink() : CountingSink(MEDIATYPE_Video) {}
  // Records the rendering thread on every sample, and counts the samples rendered while the state
  // is not Running.
  HRESULT DoRenderSample(IMediaSample* sample) override {
    thread = std::this_thread::get_id();
    if (State() != State_Running) ++shownWhileNotRunning;
    return CountingSink::DoRenderSample(sample);
  }
  // Atomic because the test thread and the clock read these while the streaming thread writes
  // them.
  std::atomic<std::thread::id> thread{};
  std::atomic<int> shownWhileNotRunning{0};
};

// A clock the sink's thread reads a second late while the sink is paused:
// as on a busy machine, where that thread looks again only once the time of
// the picture it waits for has passed. Other readers get the true time.
class LateForAPausedSink final : public CBaseReferenceClock {
 public:
  LateForAPausedSink(ReferenceClockSetup setup, const WatchedSink& sink)
      : CBaseReferenceClock(nullptr, nullptr, setup), sink_(sink) {}
  HRESULT GetTime(REFERENCE_TIME* time) override {
    const HRESULT hr = CBaseReferenceClock::GetTime(time);
    // Until the sink has rendered once, thread holds a default id, which equals no running
    // thread's id, so no read is altered. Only reads on the sink's thread are counted, and only
    // those taken while the sink is paused are moved a second later.
    if (FAILED(hr) || std::this_thread::get_id() != sink_.thread.load()) return hr;
    ++sinkReads;
    if (sink_.State() == State_Paused) {
      *time += kSecond;
      ++lateReads;
    }
    return hr;
  }
  std::atomic<int> sinkReads{0}, lateReads{0};

 private:
  const WatchedSink& sink_;
};

TEST_F(GraphPlaybackTest, APictureWaitingWhenThePauseComesIsHeldHoweverLateItsThreadLooksAgain) {
  auto* video = new WatchedSink();
  auto* audio = new CountingSink(MEDIATYPE_Audio);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  FakeMilliseconds ms;
  ReferenceClockSetup setup;
  setup.milliseconds = &ms;
  setup.adviseThread = false;
  ComPtr<LateForAPausedSink> clock(new LateForAPausedSink(setup, *video));
  auto waitFor = [](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompletionGuardMs);
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  };
  {
    PlaybackGraph g;
    ASSERT_EQ(g.Open(clip_, video, audio), S_OK);
    ASSERT_EQ(g.graph.As<IMediaFilter>()->SetSyncSource(clock.Get()), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // One second of clock time, so about 26 pictures are due.
    ms.Advance(1'000);
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    const REFERENCE_TIME reached = now - video->StartTime();
    // Every picture due is shown, and the sink's thread waits for the next
    // one's time, looking at the clock again and again.
    ASSERT_TRUE(waitFor([&] { return REFERENCE_TIME(video->Samples().size()) > reached / (kSecond / 25); }));
    // Waits for at least two more clock reads on the sink's thread. That shows the thread is
    // polling while it waits for the next picture's time.
    const int reads = clock->sinkReads.load();
    ASSERT_TRUE(waitFor([&] { return clock->sinkReads.load() > reads + 1; }));

    ASSERT_EQ(g.control->Pause(), S_OK);
    // Once paused, the sink's thread sees a time a second past the waiting picture's. Even so, the
    // picture must not be shown until Run.
    ASSERT_TRUE(waitFor([&] { return clock->lateReads.load() > 0; })) << "the sink's thread looked again";
    ASSERT_EQ(g.control->Run(), S_OK);
    const std::size_t shown = video->Samples().size();
    ms.Advance(100);
    // After Run, another 100 ms must bring the held picture, and none may have been shown while
    // not running.
    ASSERT_TRUE(waitFor([&] { return video->Samples().size() > shown; })) << "shown once running again";
    EXPECT_EQ(video->shownWhileNotRunning.load(), 0);
    ASSERT_EQ(g.control->Stop(), S_OK);
  }
  videoRef.Reset();
  audioRef.Reset();
  clock.Reset();
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
}

TEST(FileSourceTest, MissingFileIsNotFound) {
  RegisterMediaGraphClasses();
  ComPtr<IFileSourceFilter> source;
  ASSERT_EQ(CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IFileSourceFilter::kIid, source.PutVoid()),
            S_OK);
  // A failed Load leaves the source with no pins.
  EXPECT_EQ(source->Load(L"/nonexistent/clip.avi", nullptr), VFW_E_NOT_FOUND);
  EXPECT_TRUE(ListPins(source.As<IBaseFilter>().Get()).empty());
}

TEST(SplitterTest, RefusesAStreamThatIsNoMedia) {
  RegisterMediaGraphClasses();
  TempFolder folder;
  std::string path = folder.Write("notes.avi", std::string(4096, 'x'));
  // The graph is created directly rather than through CoCreateInstance, held through its
  // IFilterGraph2 side.
  ComPtr<IFilterGraph> graph(static_cast<IFilterGraph2*>(new CFilterGraph()));
  ComPtr<IBaseFilter> source, splitter;
  CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_ALL, IBaseFilter::kIid, source.PutVoid());
  CoCreateInstance(CLSID_AvSplitter, nullptr, CLSCTX_ALL, IBaseFilter::kIid, splitter.PutVoid());
  ASSERT_EQ(source.As<IFileSourceFilter>()->Load(Utf8ToWide(path).c_str(), nullptr), S_OK);
  graph->AddFilter(source.Get(), L"source");
  graph->AddFilter(splitter.Get(), L"splitter");
  // The splitter refuses 4096 bytes of text. It keeps only its input pin, since it exposes output
  // pins only for recognised media.
  EXPECT_TRUE(FAILED(graph->ConnectDirect(ListPins(source.Get())[0].Get(), ListPins(splitter.Get())[0].Get(), nullptr)));
  EXPECT_EQ(ListPins(splitter.Get()).size(), 1u);  // no output pins
}

}  // namespace

namespace {

// Every container the converter meets decodes to the same 75 frames.
class ContainerPlaybackTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ContainerPlaybackTest, DecodesEveryFrameOfTheClip) {
  TempFolder folder;
  // The parameter is an extension including its dot, appended to "clip".
  std::string clip = MakeMediaClip(folder.Path(), std::string("clip") + GetParam(), ClipKind::kVideoAudio, 3.0, 176, 144);
  ASSERT_FALSE(clip.empty());
  auto* video = new CountingSink(MEDIATYPE_Video);
  auto* audio = new CountingSink(MEDIATYPE_Audio);
  ComPtr<IBaseFilter> videoRef(video), audioRef(audio);
  PlaybackGraph g;
  ASSERT_EQ(g.Open(clip, video, audio), S_OK);
  ASSERT_EQ(g.RunToCompletion(), EC_COMPLETE);
  auto frames = video->Samples();
  EXPECT_EQ(frames.size(), 75u);
  ExpectStrictlyIncreasing(frames);
  if (!frames.empty()) {
    // The first frame may start within 50 ms of 0, looser than the exact 0 required for the MP4
    // clip above.
    EXPECT_NEAR(static_cast<double>(frames.front().absolute) / kSecond, 0.0, 0.05);
  }
  auto blocks = audio->Samples();
  ExpectStrictlyIncreasing(blocks);
  // Three seconds of 44.1 kHz audio, within a tenth of a second.
  EXPECT_NEAR(static_cast<double>(AudioFrames(blocks, 4)) / 44100, 3.0, 0.1);
  g.control->Stop();
}

// Test names drop the leading dot, so ".avi" becomes "avi".
INSTANTIATE_TEST_SUITE_P(Containers, ContainerPlaybackTest,
                         ::testing::Values(".avi", ".mkv", ".mpg", ".flv", ".wmv"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace
