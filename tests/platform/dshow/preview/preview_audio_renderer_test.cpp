/*
 * Checks the preview sound renderer. PreviewSoundGraph connects a test PCM source to a
 * CPreviewAudioRenderer whose sound output is a RecordingSoundOutput writing into a shared
 * SoundLog, with either no reference clock or a HandClock the test moves by hand. Tests push
 * numbered 16-bit stereo frames and read the logged blocks back to check order, volume and balance
 * scaling, waiting for clock time, clearing on Pause and Stop, and closing of the output when the
 * filter goes. The fixture compares the live COM object count before and after each test to catch
 * leaks. The last test builds splitter, decoder and renderer by class id with a scoped output
 * maker, so a real clip's decoded sound lands in the log.
 */
#include "platform/dshow/preview/preview_audio_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/com/class_registry.h"
#include "platform/com/reference_time.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/preview/preview_filters.h"
#include "platform/dshow/runtime/base_reference_clock.h"
#include "tests/platform/dshow/preview/recording_sound_output.h"
#include "tests/platform/dshow/test_filters.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

// 48 kHz stereo at 16 bits, so one frame is kChannels * 2 = 4 bytes; the RenderedBytes
// expectations use this.
constexpr int kRate = 48000;
constexpr int kChannels = 2;
// Guards against a stalled stream hanging the run; not a speed limit.
constexpr auto kGuard = std::chrono::seconds(60);

// A reference clock that stands still until the test moves it.
class HandClock final : public CBaseReferenceClock {
 public:
  // Built with the advise thread turned off through Setup.
  HandClock() : CBaseReferenceClock(nullptr, nullptr, Setup()) {}
  ~HandClock() override { StopAdviseThread(); }
  // Clock time is whatever `time` holds; it starts at one second, not zero.
  REFERENCE_TIME GetPrivateTime() override { return time.load(); }
  // Atomic because the test writes it while the renderer reads the clock from its own calls.
  std::atomic<REFERENCE_TIME> time{kUnitsPerSecond};

 private:
  static ReferenceClockSetup Setup() {
    ReferenceClockSetup setup;
    setup.adviseThread = false;
    return setup;
  }
};

// Stereo frames numbered from `first`: left = 100 * n, right = -100 * n, so
// a block's place in the stream and its channels can be read back.
std::vector<std::int16_t> NumberedFrames(int first, int frames) {
  // The loop yields two samples per frame, left then right, so a frame's left sample sits at an
  // even index.
  std::vector<std::int16_t> samples;
  for (int n = first; n < first + frames; ++n) {
    // n % 300 keeps 100 * n inside int16: frame 305 gives 500 and -500, and the largest value is
    // 29900.
    samples.push_back(std::int16_t(100 * (n % 300)));
    samples.push_back(std::int16_t(-100 * (n % 300)));
  }
  return samples;
}

// A PCM source pushing into the preview's sound renderer, which plays into
// a recording output; with or without a clock the test drives.
class PreviewSoundGraph {
 public:
  // Source and renderer are made with raw new and owned at once by sourceRef and rendererRef; the
  // raw pointers stay for calls to their own methods.
  explicit PreviewSoundGraph(bool handClock) {
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
    source = new TestSource({Pcm16MediaType(kChannels, kRate)});
    sourceRef = ComPtr<IBaseFilter>(source);
    renderer = new CPreviewAudioRenderer(CLSID_PreviewAudioRenderer, std::make_unique<RecordingSoundOutput>(log));
    rendererRef = ComPtr<IBaseFilter>(renderer);
    graph->AddFilter(source, L"source");
    graph->AddFilter(renderer, L"sound");
    EXPECT_EQ(graph->ConnectDirect(source->Output(), renderer->InputPin(), nullptr), S_OK);
    // Without a hand clock, clock stays null and SetSyncSource(nullptr) leaves the graph with no
    // clock, so blocks play as they arrive.
    if (handClock) clock = ComPtr<HandClock>(new HandClock());
    graph.As<IMediaFilter>()->SetSyncSource(clock.Get());
  }
  // Stops the graph before the members release the filters.
  ~PreviewSoundGraph() { Control()->Stop(); }

  ComPtr<IMediaControl> Control() { return graph.As<IMediaControl>(); }
  void Run() {
    ASSERT_EQ(Control()->Run(), S_OK);
    // A new segment from 0 after Run makes the packets' stamps stream times counted from zero.
    source->Output()->DeliverNewSegment(0, INT64_MAX, 1.0);
  }
  // Pushes the frames from `first` on, stamped with their stream time.
  void Push(int first, int frames) {
    const std::vector<std::int16_t> samples = NumberedFrames(first, frames);
    QueuedPacket packet;
    // Two bytes per int16 sample.
    packet.data.resize(samples.size() * 2);
    std::memcpy(packet.data.data(), samples.data(), packet.data.size());
    packet.timed = packet.hasStop = true;
    // Multiply before dividing to keep precision: first = kRate gives start = kUnitsPerSecond, one
    // second into the stream.
    packet.start = REFERENCE_TIME(first) * kUnitsPerSecond / kRate;
    packet.stop = REFERENCE_TIME(first + frames) * kUnitsPerSecond / kRate;
    source->Output()->Push(std::move(packet));
  }
  // Polls every 2 ms until the renderer reports at least `bytes` or the guard ends, and returns
  // whether the count was reached.
  bool WaitForRendered(long long bytes) {
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (renderer->RenderedBytes() < bytes && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return renderer->RenderedBytes() >= bytes;
  }

  // Shared so a test can keep the log after the graph and renderer are gone.
  std::shared_ptr<SoundLog> log = std::make_shared<SoundLog>();
  ComPtr<IGraphBuilder> graph;
  TestSource* source = nullptr;
  ComPtr<IBaseFilter> sourceRef;
  CPreviewAudioRenderer* renderer = nullptr;
  ComPtr<IBaseFilter> rendererRef;
  ComPtr<HandClock> clock;
};

class PreviewAudioRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterMediaGraphClasses(); }
  // Each test's live-object count is taken after suite setup has registered the classes.
  void SetUp() override { baseline_ = CUnknown::LiveObjects(); }
  void TearDown() override { EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "objects leaked"; }
  long baseline_ = 0;
};

// Block after block, each with the volume and balance set before it: the
// output gets every block in stream order, scaled as set.
TEST_F(PreviewAudioRendererTest, BlocksArriveInOrderWithVolumeAndBalanceApplied) {
  // Volume is in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1. Balance cuts one side:
  // negative cuts the right, positive the left. In the last case volume gives 0.1 on both sides
  // and balance 2000 cuts the left by another 0.1, so left 0.01, right 0.1.
  const struct {
    const char* what;
    LONG volume, balance;
    double left, right;  // the factor each side keeps
  } cases[] = {
      {"full", 0, 0, 1.0, 1.0},
      {"a tenth", -2000, 0, 0.1, 0.1},
      {"silent", -10000, 0, 0.0, 0.0},
      {"right side silent", 0, -10000, 1.0, 0.0},
      {"left side silent", 0, 10000, 0.0, 1.0},
      {"left a tenth of a tenth", -2000, 2000, 0.01, 0.1},
  };
  {
    PreviewSoundGraph g(false);
    g.Run();
    ComPtr<IBasicAudio> audio = g.rendererRef.As<IBasicAudio>();
    ASSERT_TRUE(audio);
    constexpr int kFrames = 480;
    // Each block is pushed after its own settings and waited for before the next, so every block
    // is scaled by the settings made just before it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].what);
      ASSERT_EQ(audio->put_Volume(cases[i].volume), S_OK);
      ASSERT_EQ(audio->put_Balance(cases[i].balance), S_OK);
      g.Push(int(i) * kFrames, kFrames);
      ASSERT_TRUE(g.log->WaitForBlocks(i + 1));
    }
    const std::vector<SoundLog::Block> blocks = g.log->Blocks();
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      EXPECT_EQ(blocks[i].channels, kChannels);
      EXPECT_EQ(blocks[i].rate, kRate);
      const std::vector<std::int16_t> sent = NumberedFrames(int(i) * kFrames, kFrames);
      ASSERT_EQ(blocks[i].samples.size(), sent.size());
      for (std::size_t s = 0; s < sent.size(); ++s) {
        // Even indices are left samples, odd ones right.
        const double factor = s % 2 == 0 ? cases[i].left : cases[i].right;
        // A tolerance of 1 allows for rounding the scaled value to int16.
        ASSERT_NEAR(blocks[i].samples[s], sent[s] * factor, 1.0) << "sample " << s;
      }
    }
    // 6 blocks of 480 frames at 4 bytes each is 11520 bytes.
    EXPECT_EQ(g.renderer->RenderedBytes(), static_cast<long long>(std::size(cases)) * kFrames * kChannels * 2);
  }
}

// The renderer is built without a graph; the calls go straight to its IBasicAudio methods.
TEST_F(PreviewAudioRendererTest, VolumeAndBalanceOutsideTheirRangeAreRefused) {
  ComPtr<CPreviewAudioRenderer> renderer(
      new CPreviewAudioRenderer(CLSID_PreviewAudioRenderer, std::make_unique<RecordingSoundOutput>(std::make_shared<SoundLog>())));
  const struct {
    LONG value;
    bool volumeOk, balanceOk;
  } cases[] = {{0, true, true},          {-10000, true, true},  {-10001, false, false}, {1, false, true},
               {10000, false, true},     {10001, false, false}, {-20000, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(renderer->put_Volume(c.value) == S_OK, c.volumeOk) << c.value;
    EXPECT_EQ(renderer->put_Balance(c.value) == S_OK, c.balanceOk) << c.value;
  }
  LONG volume = 1, balance = 1;
  ASSERT_EQ(renderer->get_Volume(&volume), S_OK);
  ASSERT_EQ(renderer->get_Balance(&balance), S_OK);
  // A refused value leaves the setting unchanged: the last accepted volume in the list is -10000
  // and the last accepted balance is 10000.
  EXPECT_EQ(volume, -10000) << "the last accepted volume";
  EXPECT_EQ(balance, 10000) << "the last accepted balance";
  EXPECT_EQ(renderer->get_Volume(nullptr), E_POINTER);
  EXPECT_EQ(renderer->get_Balance(nullptr), E_POINTER);
}

// The clock stands still; a block is heard only once the clock reaches its
// time, and a later block waits while an earlier one plays.
TEST_F(PreviewAudioRendererTest, EachBlockWaitsForItsTimeOnTheReferenceClock) {
  PreviewSoundGraph g(true);
  // Taken before Run, so the stream's zero time lines up with this clock reading.
  const REFERENCE_TIME runAt = g.clock->time;
  g.Run();
  // A tenth of a second: 4800 frames.
  constexpr int kFrames = kRate / 10;
  g.Push(0, kFrames);      // due at the start
  g.Push(kRate, kFrames);  // due a second later
  // Half a second past the run time: the first block (due at 0) is due, the second (due at 1 s) is
  // not.
  g.clock->time = runAt + kUnitsPerSecond / 2;
  ASSERT_TRUE(g.log->WaitForBlocks(1));
  // The second block's time has not come: it stays with the renderer.
  EXPECT_EQ(g.renderer->RenderedBytes(), kFrames * kChannels * 2);
  EXPECT_EQ(g.log->Blocks().size(), 1u);
  // Two seconds past the run time makes the second block due as well.
  g.clock->time = runAt + 2 * kUnitsPerSecond;
  ASSERT_TRUE(g.log->WaitForBlocks(2));
  const std::vector<SoundLog::Block> blocks = g.log->Blocks();
  EXPECT_EQ(blocks[0].samples, NumberedFrames(0, kFrames));
  // Both blocks come out unscaled, with their own numbered frames.
  EXPECT_EQ(blocks[1].samples, NumberedFrames(kRate, kFrames));
}

// Pause and Stop drop what the output holds; play goes on after a pause.
TEST_F(PreviewAudioRendererTest, PauseAndStopClearTheOutput) {
  PreviewSoundGraph g(true);
  g.Run();
  constexpr int kFrames = kRate / 10;
  g.Push(0, kFrames);
  // Half a second on lets the first block, due at 0, be played.
  g.clock->time = g.clock->time + kUnitsPerSecond / 2;
  ASSERT_TRUE(g.log->WaitForBlocks(1));
  // Counts clears so far, so the Pause can be shown to add one.
  const int clearsBefore = g.log->Clears();
  ASSERT_EQ(g.Control()->Pause(), S_OK);
  EXPECT_GT(g.log->Clears(), clearsBefore) << "Pause left the queued sound playing";

  // Running again after the pause; the second block starts at stream time 0.1 s.
  ASSERT_EQ(g.Control()->Run(), S_OK);
  g.Push(kFrames, kFrames);
  // A further second moves the clock past the second block's time.
  g.clock->time = g.clock->time + kUnitsPerSecond;
  ASSERT_TRUE(g.log->WaitForBlocks(2)) << "nothing played after the pause";
  const std::vector<SoundLog::Block> blocks = g.log->Blocks();
  EXPECT_EQ(blocks[1].samples, NumberedFrames(kFrames, kFrames));

  const int clearsPlaying = g.log->Clears();
  ASSERT_EQ(g.Control()->Stop(), S_OK);
  // Stop must also clear what the output holds.
  EXPECT_GT(g.log->Clears(), clearsPlaying) << "Stop left the queued sound playing";
}

// The output goes with the filter (the device closes), not before.
TEST_F(PreviewAudioRendererTest, TheOutputClosesWhenTheFilterGoes) {
  // Held outside the graph's scope so the log can be read after the filter is destroyed.
  std::shared_ptr<SoundLog> log;
  {
    PreviewSoundGraph g(false);
    log = g.log;
    g.Run();
    g.Push(0, 480);
    ASSERT_TRUE(log->WaitForBlocks(1));
    ASSERT_EQ(g.Control()->Stop(), S_OK);
    EXPECT_FALSE(log->Closed()) << "a stopped filter keeps its output for the next play";
  }
  // Leaving the scope releases the graph and renderer, which closes the output.
  EXPECT_TRUE(log->Closed());
}

// The renderer the preview graph loads by class id plays through the
// installed sound output: a real clip's decoded sound reaches it.
TEST_F(PreviewAudioRendererTest, TheRendererMadeByClassIdPlaysDecodedSoundThroughTheOutput) {
  TempFolder folder;
  const std::string clip = MakeTwoColourClip(folder.Path(), "clip.mp4", "-c:v libx264 -preset ultrafast -c:a aac");
  ASSERT_FALSE(clip.empty());
  auto log = std::make_shared<SoundLog>();
  // While in scope, the renderer made by class id gets a RecordingSoundOutput writing into this
  // log.
  sound::ScopedOutputMaker maker([log] { return std::make_unique<RecordingSoundOutput>(log); });
  {
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIid, graph.PutVoid()), S_OK);
    ComPtr<IBaseFilter> splitter, decoder, renderer;
    // Each tuple gives the class id, where to keep the filter and its name in the graph; an ASSERT
    // inside the loop ends the test on failure.
    for (auto [clsid, filter, name] : {std::tuple{CLSID_PreviewSplitter, &splitter, L"splitter"},
                                       std::tuple{CLSID_PreviewAudioDecoder, &decoder, L"decoder"},
                                       std::tuple{CLSID_PreviewAudioRenderer, &renderer, L"sound"}}) {
      ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IBaseFilter::kIid, filter->PutVoid()), S_OK);
      ASSERT_EQ(graph->AddFilter(filter->Get(), name), S_OK);
    }
    ASSERT_EQ(splitter.As<IFileSourceFilter>()->Load(Utf8ToWide(clip).c_str(), nullptr), S_OK);
    ComPtr<IPin> audio;
    // A pin offering any audio type is taken; if several do, the last one listed wins.
    for (ComPtr<IPin>& pin : ListPins(splitter.Get()))
      for (const CMediaType& type : ListMediaTypes(pin.Get()))
        if (type.majortype == MEDIATYPE_Audio) audio = pin;
    ASSERT_TRUE(audio);
    ASSERT_EQ(graph->Connect(audio.Get(), ListPins(decoder.Get())[0].Get()), S_OK);
    ComPtr<IPin> pcm;
    // The decoder's output pin is found by direction after its input is connected.
    for (ComPtr<IPin>& pin : ListPins(decoder.Get())) {
      PIN_DIRECTION direction = PINDIR_INPUT;
      pin->QueryDirection(&direction);
      if (direction == PINDIR_OUTPUT) pcm = pin;
    }
    ASSERT_TRUE(pcm);
    ASSERT_EQ(graph->Connect(pcm.Get(), ListPins(renderer.Get())[0].Get()), S_OK);
    ASSERT_EQ(graph.As<IMediaControl>()->Run(), S_OK);
    ASSERT_TRUE(log->WaitForBlocks(1));
    ASSERT_EQ(graph.As<IMediaControl>()->Stop(), S_OK);
    const std::vector<SoundLog::Block> blocks = log->Blocks();
    long long frames = 0;
    bool heard = false;
    for (const SoundLog::Block& block : blocks) {
      EXPECT_GT(block.channels, 0);
      EXPECT_GT(block.rate, 0);
      // Samples divided by channels gives frames.
      frames += static_cast<long long>(block.samples.size()) / block.channels;
      for (std::int16_t s : block.samples) heard = heard || s != 0;
    }
    EXPECT_TRUE(heard) << "the clip's tone came out as silence";
    auto* sound = static_cast<CPreviewAudioRenderer*>(renderer.Get());
    // The logged sound, at 2 bytes per sample, cannot exceed what the renderer counts as rendered.
    EXPECT_LE(frames * blocks.front().channels * 2, sound->RenderedBytes());
  }
  // Releasing the graph destroyed the renderer, which closed the output.
  EXPECT_TRUE(log->Closed());
}

}  // namespace
