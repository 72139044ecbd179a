/*
 * Tests the feed thread that moves samples from the picture and sound rings into a writer. A fake
 * writer records each call, a fake dialog records the posted job messages, and a test clock makes
 * bounded waits pass at once. Each test fills the rings through the renderer callbacks and starts
 * the thread with Start. It then either stops the thread with StopAndJoin or lets it end on its
 * own and joins it with WaitUntilDone, pumping the posted messages afterwards. The rings, job
 * list, flags and outcome are globals shared with the thread, so SetUp rebuilds them for every
 * test. The last tests drive the real encoder library and inspect the file it writes.
 */
#include "engine/feed_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/conversion_flags.h"
#include "engine/convert_job_handler.h"
#include "engine/ffmpeg_progress.h"
#include "engine/job_list.h"
#include "engine/ring_feed_pipeline.h"
#include "engine/sample_rings.h"
#include "engine/source_formats.h"
#include "platform/com/reference_time.h"
#include "platform/outside/outside_libraries.h"
#include "platform/win/messages/message_loop.h"
#include "tests/support/dialog_port_fakes.h"
#include "tests/support/encoded_media.h"
#include "tests/support/temp_folder.h"

namespace {

// One second in the units the sample times carry; the tests below write most starts as tenths of
// it.
constexpr int64_t kSecond = kUnitsPerSecond;
constexpr int kWidth = 16, kHeight = 16;
// Bytes of one 16x16 picture as PushPicture hands it over: 16*16*3/2 = 384, which the kAsf test
// expects as the size of a picture call.
constexpr int kPictureBytes = kWidth * kHeight * 3 / 2;

// One call that reached a writer, kept in arrival order; Written() turns a list of these into
// text.
struct WriterCall {
  char kind;  // 'V' picture, 'A' sound, 'O' open, 'C' close
  int64_t start;
  int size;
  int width;   // picture width or channels (open: the record's source width)
  int height;  // picture height or sample rate (open: the record's source channels)
};

// Records what reaches the writers, and how full the rings were meanwhile.
class FakeWriters : public outside::OutsideEncoders {
 public:
  // With failAtCall = 1 the first call answers 0 and the second -1, which the refusal test uses to
  // fail V20 and check that nothing follows it.
  int failAtCall = -1;  // this call (0-based) answers -1

  // Returns a copy taken under the lock, since the feed thread may still be appending.
  std::vector<WriterCall> Calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  int MostWaitingPictures() const { return mostVideo_; }
  int MostWaitingBlocks() const { return mostAudio_; }

  // Start and stop answer 0 and are not recorded, so Calls() holds only the opens, samples and
  // closes the feed thread sends.
  int fnStartSarvex(int, char**, int, int, int64_t) noexcept override { return 0; }
  int fnEncodeVideoData(int width, int height, int64_t start, uint8_t*, int size) noexcept override {
    return Record({'V', start, size, width, height});
  }
  int fnEncodeAudioData(int channels, int rate, int64_t start, uint8_t*, int size) noexcept override {
    return Record({'A', start, size, channels, rate});
  }
  int fnStopSarvex() noexcept override { return 0; }
  // Both command entry points go through Command, so either writer family records the same
  // letters.
  int QUENDLECMD(int command, QUENDLE_CmdPara_t* p) noexcept override {
    return Command(command, p->sampleStart, p->sampleSize, p->sourceWidth, p->sourceChannels);
  }
  int morvane_cmd(int command, MORVANE_Cmd_t* p) noexcept override {
    return Command(command, p->sampleStart, p->sampleSize, p->sourceWidth, p->sourceChannels);
  }

 private:
  // An open stores the parameter block's source width and source channels in the width and height
  // fields; any command not listed here records 'C'.
  int Command(int command, int64_t start, int size, int width, int channels) {
    switch (command) {
      case outside::kWriterOpen: return Record({'O', 0, 0, width, channels});
      case outside::kWriterVideo: return Record({'V', start, size, 0, 0});
      case outside::kWriterAudio: return Record({'A', start, size, 0, 0});
      default: return Record({'C', 0, 0, 0, 0});
    }
  }
  // Reads each ring's count before recording, so MostWaitingPictures and MostWaitingBlocks give
  // the fullest the rings were at any writer call; the index of the call just appended decides
  // whether to answer -1.
  int Record(WriterCall call) {
    mostVideo_ = std::max(mostVideo_.load(), VideoRing.Count());
    mostAudio_ = std::max(mostAudio_.load(), AudioRing.Count());
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back(call);
    return static_cast<int>(calls_.size()) - 1 == failAtCall ? -1 : 0;
  }
  mutable std::mutex mutex_;
  std::vector<WriterCall> calls_;
  std::atomic<int> mostVideo_{0};
  std::atomic<int> mostAudio_{0};
};

// Stands in for the dialog window: only WM_CONVERT_JOB posts are kept, the WParam as the code and
// the LParam as its argument.
class TestDialog : public win::Window {
 public:
  std::vector<std::pair<int, int>> messages;  // code, argument
  win::LResult WindowProc(win::MessageId message, win::WParam w, win::LParam l) override {
    if (message == WM_CONVERT_JOB) messages.emplace_back(static_cast<int>(w), static_cast<int>(l));
    return 0;
  }
  int Count(int code) const {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [code](auto& m) { return m.first == code; }));
  }
  // Scans from the newest message, so a job's final progress value is found; -1 when the code
  // never arrived.
  int LastArgument(int code) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      if (it->first == code) return it->second;
    }
    return -1;
  }
};

// The job list the outcome is marked in: three rows.
FakeJobList ThreeRowList() {
  FakeJobList list;
  // One checked entry per row; the outcome tests use row 0 to 2, so row 3 falls outside the list.
  list.checked.assign(3, true);
  return list;
}

// A wall clock the test moves: -1 reads as "the time cannot be had".
// Setting it wakes the feed thread as the next second would. Waits with a
// limit (the first wait) pass at once unless realSleep: slept counts their
// milliseconds, as if they had passed.
struct TestClock {
  struct WallSecond {
    std::atomic<int> value{-1};
    // Storing a second also notifies RingSignal, so a feed thread parked on an endless wait wakes
    // and reads the new second.
    WallSecond& operator=(int now) {
      value = now;
      RingSignal.Notify();
      return *this;
    }
    int load() const { return value.load(); }
  };
  WallSecond second;
  std::atomic<int64_t> slept{0};  // milliseconds asked of the first wait
  bool realSleep = false;

  // now() reports the milliseconds slept as a steady_clock time, so each bounded wait that returns
  // at once still moves time forward by its span, and a 60 s limit is reached in test time; the
  // wait tests read this back as slept == 60,000. With realSleep both fall back to real time and a
  // real wait on the signal.
  FeedClock Clock() {
    FeedClock clock;
    clock.now = [this] {
      if (realSleep) return std::chrono::steady_clock::now();
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(slept.load()));
    };
    clock.wait = [this](const WaitSignal& signal, uint64_t seen, std::chrono::milliseconds span) {
      // Endless waits are always real: only the signal, from a wall-second change or a new sample,
      // ends them.
      if (realSleep || span == kWaitForever) {
        signal.WaitChange(seen, span);
      } else {
        slept += span.count();
      }
    };
    // The starting -1 maps to nullopt; the stall tests set 0 and then 20 to trigger two checks.
    clock.wallSecond = [this]() -> std::optional<int> {
      const int now = second.load();
      if (now < 0) return std::nullopt;
      return now;
    };
    // The test moves the wall clock itself.
    clock.untilNextCheck = [] { return kWaitForever; };
    return clock;
  }
};

// The default stop is one twenty-fifth of a second after the start; the stall tests pass a later
// stop to set how far the pictures reached.
void PushPicture(int64_t start, int64_t stop = -1) {
  const std::vector<uint8_t> picture = encoded_media::SolidPicture(kWidth, kHeight, encoded_media::kRed, 0);
  OnRendererVideoFrame(kPictureBytes, picture.data(), start, stop < 0 ? start + kSecond / 25 : stop);
}

// A 4096-byte block whose default stop is a tenth of a second after its start.
void PushBlock(int64_t start, int64_t stop = -1) {
  const std::vector<uint8_t> block(4096, 1);
  OnRendererAudioSamples(4096, block.data(), start, stop < 0 ? start + kSecond / 10 : stop);
}

class FeedThreadsTest : public ::testing::Test {
 protected:
  // Rebuilds all state shared with the feed thread: a 16x16 source with 16-bit stereo sound at
  // 44100, empty rings, and one job with trimEnd 10 that is also the current job. StallCheckSecond
  // -1 lets the stall tests wait until the thread has made its check at second 0.
  void SetUp() override {
    SourceVideoFormat = SOURCE_VIDEO_FORMAT{};
    SourceVideoFormat.width = kWidth;
    SourceVideoFormat.height = kHeight;
    SourceAudioFormat = SOURCE_AUDIO_FORMAT{};
    SourceAudioFormat.channels = 2;
    SourceAudioFormat.samplesPerSecond = 44100;
    SourceAudioFormat.bitsPerSample = 16;
    ResetSampleRings();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CONVERT_PARAM job;
    job.sourcePath = "/media/clip.avi";
    job.outputBaseName = "clip";
    job.outputPath = output.File("clip.wmv");
    job.trimEnd = 10;
    JobList.Append(job);
    SourceInfoList.Append(MEDIAFILEINFO{});
    CurrentJobIndex = 0;
    CurrentJob = job;
    StallCheckSecond = -1;
    StallCheckPosition = -1.0;
    ProgressCaptionText[0] = '\0';
  }
  void TearDown() override {
    // The stop flag is raised before the pipeline is destroyed, so a feed thread still running in
    // a test that never stopped it is told to end.
    FeedStopFlag = 1;
    pipeline.reset();
    ResetSampleRings();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
  }

  // The job as the list holds it; most tests change it before Start, and the progress test also
  // changes it after.
  CONVERT_PARAM& Job() { return JobList.At(0); }

  // Starts the job's feed thread the way the queue does.
  void Start(JobWriter writer) {
    pipeline = std::make_unique<RingFeedPipeline>(dialog.Handle(), writers, clock.Clock());
    // Cleared before the thread starts, so a later read of FeedDoneFlag reflects only this run.
    FeedDoneFlag = 0;
    pipeline->StartFeedThread(writer);
  }
  // The queue's end: stop, wait for the thread, then take its posts.
  void StopAndJoin() {
    // The feed thread posts to this thread's message loop, so its messages reach dialog only
    // through Pump after the join.
    FeedStopFlag = 1;
    pipeline->Join();
    Pump();
  }
  void WaitUntilDone() {
    // For jobs that end on their own: no stop flag is raised, and the join returns once the thread
    // has finished.
    pipeline->Join();
    Pump();
  }
  void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }

  // Turns the calls into letters with starts in tenths of a second: a picture at kSecond becomes
  // "V10". Opens and closes carry no number.
  std::string Written() const {
    std::string text;
    for (const WriterCall& call : writers.Calls()) {
      if (!text.empty()) text += " ";
      text += call.kind;
      if (call.kind == 'V' || call.kind == 'A') text += std::to_string(call.start / (kSecond / 10));
    }
    return text;
  }

  TempFolder output;
  TestDialog dialog;
  FakeWriters writers;
  TestClock clock;
  std::unique_ptr<RingFeedPipeline> pipeline;
};

// ---- the gate and the merge ------------------------------------------------------

struct MergeCase {
  const char* name;
  std::vector<int64_t> pictures;  // starts in tenths of a second
  std::vector<int64_t> blocks;
  const char* written;            // writer calls, starts in tenths
};
void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class FeedMergeTest : public FeedThreadsTest, public ::testing::WithParamInterface<MergeCase> {};

// Samples are pushed before the thread starts, so each stream already waits whole in its ring and
// the order written depends only on start times.
TEST_P(FeedMergeTest, WritesByStartTimeFromTheGateOn) {
  for (int64_t tenth : GetParam().pictures) PushPicture(tenth * kSecond / 10);
  for (int64_t tenth : GetParam().blocks) PushBlock(tenth * kSecond / 10);
  Start(JobWriter::kGeneral);
  StopAndJoin();
  EXPECT_EQ(Written(), GetParam().written);
  EXPECT_EQ(FeedJobOutcome.load(), kFeedComplete);
  EXPECT_EQ(dialog.Count(CJ_FINISH), 0);  // ended by the stop: the queue is already ending it
}

// With pictures at 5 and 7 and a block at 6 the gate is 6, so picture 5 is dropped. Equal starts
// write the picture first, pictures without sound start from the first picture, and sound left
// after the last picture is still written.
INSTANTIATE_TEST_SUITE_P(
    Gate, FeedMergeTest,
    ::testing::Values(MergeCase{"picture_before_gate_skipped", {5, 7}, {6}, "A6 V7"},
                      MergeCase{"equal_starts_picture_first", {10, 12}, {10}, "V10 A10 V12"},
                      MergeCase{"pictures_alone_from_their_first", {4, 8}, {}, "V4 V8"},
                      MergeCase{"first_samples_at_zero_written", {0, 1}, {0, 2}, "V0 A0 V1 A2"},
                      MergeCase{"sound_tail_after_pictures_written", {1}, {1, 3, 5, 7}, "V1 A1 A3 A5 A7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A block at 5 s is popped and the rings are reset. The stale start left in its slot must not
// count as a first sound start, so the gate is the picture's 1 s and FirstAudioStart stays -1.
TEST_F(FeedThreadsTest, GateIgnoresWhatThePreviousJobLeftInTheSlots) {
  PushBlock(50 * kSecond / 10);
  AudioRing.PopHead();  // its slot keeps the start 5 s
  ResetSampleRings();
  PushPicture(kSecond);
  Start(JobWriter::kGeneral);
  StopAndJoin();
  EXPECT_EQ(Written(), "V10");
  EXPECT_EQ(FirstAudioStart.load(), -1);
  EXPECT_EQ(EncodeGate.load(), kSecond);
}

// The kAsf writer gets an open before any sample, carrying the source width and the first block's
// channel count; each sample then follows as a command with its full byte size.
TEST_F(FeedThreadsTest, AsfWriterOpensFromTheFirstSamplesThenTakesCommands) {
  PushPicture(kSecond);
  PushBlock(kSecond);
  Start(JobWriter::kAsf);
  StopAndJoin();
  const std::vector<WriterCall> calls = writers.Calls();
  ASSERT_EQ(Written(), "O V10 A10");
  EXPECT_EQ(calls[0].width, kWidth);
  EXPECT_EQ(calls[0].height, 2);  // the first block's channels
  EXPECT_EQ(calls[1].size, kPictureBytes);
  EXPECT_EQ(calls[2].size, 4096);
}

// ---- the first wait ---------------------------------------------------------------

// The streaming threads race: the sound's first block often comes before
// the first decoded picture. The RealMedia writer must still open from the
// picture's size, never from a picture it has not seen.
TEST_F(FeedThreadsTest, RealMediaWriterOpensFromAPictureThatComesAfterTheSound) {
  Job().audioOnly = 1;  // as the argument builder marks every RealMedia job
  // Real sleeping makes the thread truly wait; with instant waits the 60 s limit would pass during
  // the 50 ms pause below.
  clock.realSleep = true;
  PushBlock(0);
  Start(JobWriter::kRealMedia);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(writers.Calls().empty()) << "opened before any picture: " << Written();
  PushPicture(0);
  while (!FeedDoneFlag && (VideoRing.Count() > 0 || AudioRing.Count() > 0)) std::this_thread::yield();
  StopAndJoin();
  const std::vector<WriterCall> calls = writers.Calls();
  ASSERT_EQ(Written(), "O V0 A0");
  EXPECT_EQ(calls[0].width, kWidth);
  EXPECT_EQ(calls[0].height, 2);  // the first block's channels
  EXPECT_EQ(FeedJobOutcome.load(), kFeedComplete);
}

struct WaitCase {
  const char* name;
  JobWriter writer;
  bool sourceHasPictures, sourceHasSound, audioOnlyJob;
  bool picture, block;  // what waits in the rings
  // With instant waits, leaving means fewer than 60,000 test milliseconds slept; not leaving means
  // exactly 60,000 and one CJ_FINISH.
  bool leaves;          // leaves the wait (else: 60 s, then CJ_FINISH)
};
void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class FeedWaitTest : public FeedThreadsTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(FeedWaitTest, LeavesWhenItsStreamsHaveArrived) {
  const WaitCase& c = GetParam();
  // A cleared source format stands for a source without that stream.
  if (!c.sourceHasPictures) SourceVideoFormat = SOURCE_VIDEO_FORMAT{};
  if (!c.sourceHasSound) SourceAudioFormat = SOURCE_AUDIO_FORMAT{};
  Job().audioOnly = c.audioOnlyJob;
  if (c.picture) PushPicture(kSecond);
  if (c.block) PushBlock(kSecond);
  Start(c.writer);  // the first wait's sleeps return at once
  while (!FeedDoneFlag && (VideoRing.Count() > 0 || AudioRing.Count() > 0)) std::this_thread::yield();
  StopAndJoin();
  if (c.leaves) {
    EXPECT_EQ(FeedJobOutcome.load(), kFeedComplete);
    EXPECT_FALSE(writers.Calls().empty());
    // A wait that is left ends before the 60 s limit with the pushed samples written.
    EXPECT_LT(clock.slept.load(), 60'000);
  } else {
    EXPECT_EQ(FeedJobOutcome.load(), kFeedNoSamples);
    EXPECT_TRUE(writers.Calls().empty());
    EXPECT_EQ(clock.slept.load(), 60'000);
    EXPECT_EQ(dialog.Count(CJ_FINISH), 1);
  }
}

// kGeneral leaves on a picture, or on sound alone when the source has no pictures or the job is
// sound only. kAsf needs both unless the job is sound only. kRealMedia needs a picture even when
// the job is marked sound only, and leaves on pictures alone when the source has no sound.
INSTANTIATE_TEST_SUITE_P(
    Streams, FeedWaitTest,
    ::testing::Values(
        WaitCase{"general_on_a_picture", JobWriter::kGeneral, true, true, false, true, false, true},
        WaitCase{"general_not_on_sound_alone", JobWriter::kGeneral, true, true, false, false, true, false},
        WaitCase{"general_on_sound_of_a_source_without_pictures", JobWriter::kGeneral, false, true, false, false,
                 true, true},
        WaitCase{"general_on_sound_of_an_audio_only_job", JobWriter::kGeneral, true, true, true, false, true, true},
        WaitCase{"asf_not_on_a_picture_alone", JobWriter::kAsf, true, true, false, true, false, false},
        WaitCase{"asf_on_both", JobWriter::kAsf, true, true, false, true, true, true},
        WaitCase{"asf_on_sound_of_an_audio_only_job", JobWriter::kAsf, true, true, true, false, true, true},
        WaitCase{"realmedia_on_pictures_of_a_source_without_sound", JobWriter::kRealMedia, true, false, false, true,
                 false, true},
        WaitCase{"realmedia_not_on_sound_alone", JobWriter::kRealMedia, true, true, false, false, true, false},
        // RealMedia profiles leave the video codec to the container, so their
        // jobs carry the sound-only mark; the file still gets pictures.
        WaitCase{"realmedia_not_on_sound_alone_of_a_job_marked_sound_only", JobWriter::kRealMedia, true, true, true,
                 false, true, false},
        WaitCase{"realmedia_on_both_of_a_job_marked_sound_only", JobWriter::kRealMedia, true, true, true, true, true,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing is pushed, so each writer's first wait runs its full 60 s of test time. The job then
// ends with kFeedNoSamples, a single CJ_FINISH with argument 0, a text naming what was missing, a
// Failed status cell and no writer call.
TEST_F(FeedThreadsTest, NothingWithinSixtySecondsFailsTheJobWithTheReason) {
  struct Case {
    JobWriter writer;
    bool sourceHasSound;
    const char* missing;
  };
  for (const Case& c : {Case{JobWriter::kGeneral, true, "no picture"}, Case{JobWriter::kAsf, true, "no picture and sound"},
                        Case{JobWriter::kRealMedia, false, "no picture"}}) {
    SCOPED_TRACE(c.missing);
    // SetUp runs again for each case to give it fresh rings and a fresh job; messages and slept
    // live in the fixture, so they are cleared by hand.
    SetUp();
    dialog.messages.clear();
    clock.slept = 0;
    if (!c.sourceHasSound) SourceAudioFormat = SOURCE_AUDIO_FORMAT{};
    Start(c.writer);
    WaitUntilDone();
    EXPECT_EQ(clock.slept.load(), 60'000);
    EXPECT_EQ(FeedDoneFlag.load(), 1);
    EXPECT_EQ(FeedJobOutcome.load(), kFeedNoSamples);
    EXPECT_EQ(dialog.messages, (std::vector<std::pair<int, int>>{{CJ_FINISH, 0}}));
    EXPECT_EQ(FeedFailureText(),
              std::string("The source \"/media/clip.avi\" gave ") + c.missing + " within 60 seconds.");
    FakeJobList list = ThreeRowList();
    MarkFeedOutcomeRow(list, 0);
    // Column 5 of the row holds the status text.
    EXPECT_EQ(list.cells[std::make_pair(0, 5)], "Failed");
    EXPECT_TRUE(writers.Calls().empty());
    // Stops and destroys this case's pipeline before the next case starts its own.
    FeedStopFlag = 1;
    pipeline.reset();
  }
}

// ---- how a job ends ----------------------------------------------------------------

struct StallCase {
  const char* name;
  double trimEnd;
  int64_t reachedTenths;  // stop time of the last picture
  int outcome;
};
void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

class FeedStallTest : public FeedThreadsTest, public ::testing::WithParamInterface<StallCase> {};

// With no sound format, only the pictures' reach decides. The second picture's stop sets how far
// the source got; the thread checks at wall second 0 and remembers the position, then at second 20
// finds it unchanged and ends the job.
TEST_P(FeedStallTest, StoppedSourceEndsTheJobAndShortOnesFail) {
  const StallCase& c = GetParam();
  SourceAudioFormat = SOURCE_AUDIO_FORMAT{};  // pictures only: the range alone decides
  Job().trimEnd = c.trimEnd;
  PushPicture(kSecond);
  PushPicture(2 * kSecond, c.reachedTenths * kSecond / 10);
  clock.second = 0;  // first check: remembers the position
  Start(JobWriter::kGeneral);
  while (StallCheckSecond.load() != 0) std::this_thread::yield();
  clock.second = 20;  // nothing moved since
  WaitUntilDone();
  EXPECT_EQ(FeedJobOutcome.load(), c.outcome) << FeedFailureText();
  EXPECT_EQ(dialog.Count(CJ_FINISH), 1);
  EXPECT_EQ(Written(), "V10 V20");
  FakeJobList list = ThreeRowList();
  MarkFeedOutcomeRow(list, 0);
  EXPECT_EQ(list.cells[std::make_pair(0, 5)], c.outcome == kFeedFailed ? "Failed" : "Complete");
  EXPECT_EQ(list.progressCleared, 1);
}

// With trimEnd 10, a reach of 10 s completes; 10 s of 11 completes one second short; 97 of 100
// completes; 90 of 100 and 10 of 60 fail.
INSTANTIATE_TEST_SUITE_P(
    Range, FeedStallTest,
    ::testing::Values(StallCase{"reached_its_end", 10, 100, kFeedComplete},
                      StallCase{"one_second_short", 11, 100, kFeedComplete},
                      StallCase{"three_percent_short", 100, 970, kFeedComplete},
                      StallCase{"ten_percent_short", 100, 900, kFeedFailed},
                      StallCase{"stopped_early", 60, 100, kFeedFailed}),
    [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
  const char* name;
  bool rendererPictures, rendererSound;  // what the renderers report of the source
  bool probedPictures, probedSound;      // what the probe found in it
  bool audioOnlyJob;
  bool pushPictures, pushSound;          // what the graph delivers
  const char* failure;                   // "" when the job completes
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class FeedKindTest : public FeedThreadsTest, public ::testing::WithParamInterface<KindCase> {};

// Renderer formats say what the graph can deliver and the probe flags say what the source holds.
// The job fails when a kind the source holds and the job needs never reached the output, and the
// text names that kind.
TEST_P(FeedKindTest, AnOutputWithoutAKindItShouldHoldFails) {
  const KindCase& c = GetParam();
  if (!c.rendererPictures) SourceVideoFormat = SOURCE_VIDEO_FORMAT{};
  if (!c.rendererSound) SourceAudioFormat = SOURCE_AUDIO_FORMAT{};
  SourceInfoList.At(0).hasVideo = c.probedPictures;
  SourceInfoList.At(0).hasAudio = c.probedSound;
  Job().audioOnly = c.audioOnlyJob;
  Job().trimEnd = 2;
  if (c.pushPictures) PushPicture(kSecond, 2 * kSecond);
  if (c.pushSound) PushBlock(kSecond, 2 * kSecond);
  clock.second = 0;
  Start(JobWriter::kGeneral);
  while (StallCheckSecond.load() != 0) std::this_thread::yield();
  clock.second = 20;
  WaitUntilDone();
  FakeJobList list = ThreeRowList();
  MarkFeedOutcomeRow(list, 0);
  if (*c.failure == '\0') {
    EXPECT_EQ(FeedJobOutcome.load(), kFeedComplete) << FeedFailureText();
    EXPECT_EQ(list.cells[std::make_pair(0, 5)], "Complete");
  } else {
    EXPECT_EQ(FeedJobOutcome.load(), kFeedFailed);
    EXPECT_EQ(FeedFailureText(), std::string("The output of \"/media/clip.avi\" has ") + c.failure);
    EXPECT_EQ(list.cells[std::make_pair(0, 5)], "Failed");
  }
}

// Missing sound fails whether or not the renderer reported sound; a sound-only job needs no
// pictures, and a source probed without sound needs none.
INSTANTIATE_TEST_SUITE_P(
    Streams, FeedKindTest,
    ::testing::Values(
        KindCase{"both_written", true, true, true, true, false, true, true, ""},
        KindCase{"sound_never_came", true, true, true, true, false, true, false,
                 "no sound: none of the source's sound could be decoded."},
        KindCase{"sound_the_graph_could_not_decode", true, false, true, true, false, true, false,
                 "no sound: none of the source's sound could be decoded."},
        KindCase{"pictures_the_graph_could_not_decode", false, true, true, true, false, false, true,
                 "no video: no picture of the source could be decoded."},
        KindCase{"sound_only_job_needs_no_pictures", true, true, true, true, true, false, true, ""},
        KindCase{"silent_source_needs_no_sound", true, false, true, false, false, true, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The pictures stop moving at 1 s plus a frame while a later block moves the sound on to 3 s. The
// check at second 20 sees that movement and keeps the job going; only the check at 40, with
// nothing new, ends it.
TEST_F(FeedThreadsTest, SoundStillMovingKeepsTheJobAliveAfterThePicturesEnd) {
  Job().trimEnd = 3;
  PushPicture(kSecond);
  clock.second = 0;
  Start(JobWriter::kGeneral);
  while (StallCheckSecond.load() != 0) std::this_thread::yield();
  PushBlock(2 * kSecond, 3 * kSecond);  // the pictures' stop time stays, the sound moves on
  while (AudioRing.Count() > 0) std::this_thread::yield();
  clock.second = 20;
  while (StallCheckSecond.load() != 20) std::this_thread::yield();
  // The job is still running after the check at second 20 because the sound moved.
  EXPECT_EQ(FeedDoneFlag.load(), 0);
  clock.second = 40;
  WaitUntilDone();
  EXPECT_EQ(FeedJobOutcome.load(), kFeedComplete) << FeedFailureText();
  EXPECT_EQ(Written(), "V10 A20");
}

TEST_F(FeedThreadsTest, RefusedSampleFailsTheJobWithTheWritersWords) {
  // The second writer call answers -1: the job fails with the writer's text, the third picture is
  // never written, and one CJ_FINISH is posted.
  writers.failAtCall = 1;
  PushPicture(kSecond);
  PushPicture(2 * kSecond);
  PushPicture(3 * kSecond);
  Start(JobWriter::kGeneral);
  WaitUntilDone();
  EXPECT_EQ(FeedJobOutcome.load(), kFeedFailed);
  EXPECT_EQ(FeedFailureText(), "The sarvex writer refused a picture.");
  EXPECT_EQ(Written(), "V10 V20");  // nothing after the refusal
  EXPECT_EQ(dialog.Count(CJ_FINISH), 1);
}

TEST_F(FeedThreadsTest, PictureTooLargeForTheRingFailsTheJob) {
  // 32 bytes more than a ring slot holds, so the push cannot be stored; the thread ends the job
  // with the ring's fault text and makes no writer call.
  const std::vector<uint8_t> picture(VideoRing.SlotBytes() + 32, 7);
  OnRendererVideoFrame(static_cast<int>(picture.size()), picture.data(), kSecond, 2 * kSecond);
  Start(JobWriter::kGeneral);
  WaitUntilDone();
  EXPECT_EQ(FeedJobOutcome.load(), kFeedFailed);
  EXPECT_EQ(FeedFailureText(), SampleRingFaultText());
  EXPECT_TRUE(writers.Calls().empty());
  EXPECT_EQ(dialog.Count(CJ_FINISH), 1);
}

// ---- progress ------------------------------------------------------------------------

struct ProgressCase {
  // The trim range in seconds and the last stop time, then the expected whole-second position,
  // percent and caption.
  double trimStart, trimEnd;
  int64_t stopTime;
  double position, percent;
  const char* caption;
};

// Position is the stop time counted from the range start in whole seconds, with the fraction
// dropped (29 s plus a part gives 29). Percent is position over range length plus half a percent:
// 30 of 60 gives 50.5, and 123 of 250 gives 49.7 with 127 s remaining shown as 00:02:07. An empty
// range gives 0 percent, yet the caption shows 0.10.
TEST(FeedProgressTest, PositionPercentAndCaption) {
  const std::vector<ProgressCase> cases = {
      {60, 120, 30 * kSecond, 30, 50.5, "50.50 %     Remain : 00:00:30"},
      {0, 100, 29 * kSecond + 9'900'000, 29, 29.5, "29.50 %     Remain : 00:01:11"},
      {0, 250, 123 * kSecond, 123, 49.7, "49.70 %     Remain : 00:02:07"},
      {5, 5, 3 * kSecond, 3, 0, "0.10 %     Remain : 00:00:00"},
      {0, 7200, 0, 0, 0.5, "0.50 %     Remain : 02:00:00"},
  };
  for (const ProgressCase& c : cases) {
    const FeedProgress progress = ComputeFeedProgress(c.stopTime, c.trimStart, c.trimEnd);
    EXPECT_EQ(progress.position, c.position) << c.caption;
    EXPECT_NEAR(progress.percent, c.percent, 1e-9) << c.caption;
    EXPECT_EQ(FormatProgressCaption(progress.percent, progress.remaining), c.caption);
  }
}

// The half percent that rounds the display up must not carry a finished
// range past 100 %, nor a source that runs a little past its range.
TEST(FeedProgressTest, NeverShowsMoreThanTheWholeRange) {
  // 199 of 200 is 99.5, and the added half makes 100 while one second still remains. 12 s of a 10
  // s range is capped at 100 with 0 remaining rather than a negative count.
  const std::vector<ProgressCase> cases = {
      {0, 10, 10 * kSecond, 10, 100, "100.00 %     Remain : 00:00:00"},
      {0, 10, 12 * kSecond, 12, 100, "100.00 %     Remain : 00:00:00"},
      {60, 120, 60 * kSecond + 9'999'999, 60, 100, "100.00 %     Remain : 00:00:00"},
      {0, 200, 199 * kSecond, 199, 100, "100.00 %     Remain : 00:00:01"},
      {0, 400, 398 * kSecond, 398, 100, "100.00 %     Remain : 00:00:02"},
  };
  for (const ProgressCase& c : cases) {
    const FeedProgress progress = ComputeFeedProgress(c.stopTime, c.trimStart, c.trimEnd);
    EXPECT_EQ(progress.position, c.position) << c.caption;
    EXPECT_NEAR(progress.percent, c.percent, 1e-9) << c.caption;
    EXPECT_EQ(FormatProgressCaption(progress.percent, progress.remaining), c.caption);
  }
  // The caption caps too: 100.5 shows as 100.00.
  EXPECT_EQ(FormatProgressCaption(100.5, 0), "100.00 %     Remain : 00:00:00");
}

TEST_F(FeedThreadsTest, AJobRunToTheEndOfItsRangeShowsOneHundredPercent) {
  // The second picture stops exactly at trimEnd 4, so the last progress post is 100 and no earlier
  // post passes 100.
  Job().trimEnd = 4;
  PushPicture(kSecond, 2 * kSecond);
  PushPicture(2 * kSecond, 4 * kSecond);
  Start(JobWriter::kGeneral);
  while (VideoRing.Count() > 0) std::this_thread::yield();
  StopAndJoin();
  EXPECT_EQ(dialog.LastArgument(CJ_PROGRESS), 100);
  EXPECT_STREQ(ProgressCaptionText, "100.00 %     Remain : 00:00:00");
  for (const auto& [code, argument] : dialog.messages) {
    if (code == CJ_PROGRESS) {
      EXPECT_LE(argument, 100);
    }
  }
}

TEST_F(FeedThreadsTest, ProgressUsesTheJobAsItWasWhenTheThreadStarted) {
  Job().trimEnd = 250;
  PushPicture(kSecond, 123 * kSecond);
  Start(JobWriter::kGeneral);
  // The list changes under the running job; its thread keeps its own copy.
  JobList.At(0).trimEnd = 1000;
  JobList.Append(CONVERT_PARAM{});
  while (VideoRing.Count() > 0) std::this_thread::yield();
  StopAndJoin();
  EXPECT_EQ(dialog.LastArgument(CJ_PROGRESS), 49);  // 49.7 percent
  EXPECT_STREQ(ProgressCaptionText, "49.70 %     Remain : 00:02:07");
  // Position 123 and remaining 250 - 123 = 127 show that the thread used the trimEnd of 250 it
  // started with, not the 1000 written afterwards.
  EXPECT_EQ(FeedJobPosition.load(), 123);
  EXPECT_EQ(FeedJobRemaining.load(), 127);
}

TEST(FeedOutcomeRowTest, MarksTheRowOnlyWhenTheJobRanAndTheRowExists) {
  struct Case {
    int outcome, row, columns;
    const char* text;  // "" for untouched
  };
  // Rows 3 and -1 fall outside the three-row list, and five columns is one short of status column
  // 5; those cases leave the list untouched with no progress cleared. kFeedNoSamples marks Failed
  // like kFeedFailed.
  const std::vector<Case> cases = {{kFeedComplete, 1, 6, "Complete"}, {kFeedFailed, 1, 6, "Failed"},
                                   {kFeedNoSamples, 1, 6, "Failed"},  {kFeedComplete, 3, 6, ""},
                                   {kFeedComplete, 1, 5, ""},         {kFeedFailed, -1, 6, ""}};
  for (const Case& c : cases) {
    FakeJobList list = ThreeRowList();
    list.columns = c.columns;
    FeedJobOutcome = c.outcome;
    MarkFeedOutcomeRow(list, c.row);
    const bool marked = *c.text != '\0';
    EXPECT_EQ(list.cells.size(), marked ? 1u : 0u) << c.outcome << " " << c.row << " " << c.columns;
    if (marked) {
      EXPECT_EQ(list.cells[std::make_pair(c.row, 5)], c.text);
    }
    EXPECT_EQ(list.progressCleared, marked ? 1 : 0);
  }
  // Puts the outcome back to running, so the value from the last case does not carry into later
  // tests.
  FeedJobOutcome = kFeedRunning;
}

// ---- streaming threads against a running feed thread ---------------------------------

// Two streaming threads paced like the renderers: pictures never run ahead
// of the sound, the sound never more than 1.5 s ahead of the pictures.
class PacedSource {
 public:
  // Each thread starts in the member initialisers. The atomics are declared before the threads, so
  // both are built before either thread reads them. A picture waits until the sound has reached
  // its start, and a block waits while it is more than 15,000,000 units past the last picture. The
  // done flags and FeedStopFlag release either wait.
  PacedSource(int pictures, double frameRate, int blocks, int blockFrames, int sampleRate,
              std::function<std::vector<uint8_t>(int)> picture, std::function<std::vector<uint8_t>(int)> block)
      : video_([=, this] {
          for (int i = 0; i < pictures; ++i) {
            const auto start = static_cast<int64_t>(i * kSecond / frameRate);
            while (!audioDone_ && start > lastAudio_ && !FeedStopFlag) std::this_thread::yield();
            lastVideo_ = start;
            const std::vector<uint8_t> data = picture(i);
            OnRendererVideoFrame(static_cast<int>(data.size()), data.data(), start,
                                 static_cast<int64_t>((i + 1) * kSecond / frameRate));
          }
          videoDone_ = true;
        }),
        audio_([=, this] {
          for (int i = 0; i < blocks; ++i) {
            const int64_t start = int64_t(i) * blockFrames * kSecond / sampleRate;
            while (!videoDone_ && start > lastVideo_ + 15'000'000 && !FeedStopFlag) std::this_thread::yield();
            lastAudio_ = start;
            const std::vector<uint8_t> data = block(i);
            OnRendererAudioSamples(static_cast<int>(data.size()), data.data(), start,
                                   int64_t(i + 1) * blockFrames * kSecond / sampleRate);
          }
          audioDone_ = true;
        }) {}
  // Must run before the object is destroyed, since destroying a std::thread that is still joinable
  // ends the program.
  void Join() {
    video_.join();
    audio_.join();
  }

 private:
  std::atomic<int64_t> lastVideo_{-1};
  std::atomic<int64_t> lastAudio_{-1};
  std::atomic<bool> videoDone_{false};
  std::atomic<bool> audioDone_{false};
  std::thread video_;
  std::thread audio_;
};

TEST_F(FeedThreadsTest, StreamedSamplesAllArriveInOrderWithBoundedRings) {
  // 100 pictures at 25 per second and 172 blocks of 1024 frames at 44100 each cover about 4 s, the
  // job's trimEnd; real sleeping lets the thread wait on the signal while the paced threads push.
  constexpr int kPictures = 100, kBlocks = 172, kBlockFrames = 1024;
  Job().trimEnd = 4;
  clock.realSleep = true;
  Start(JobWriter::kGeneral);
  PacedSource source(
      kPictures, 25.0, kBlocks, kBlockFrames, 44100,
      [](int i) { return encoded_media::SolidPicture(kWidth, kHeight, encoded_media::kBlue, i); },
      [](int i) { return encoded_media::SineBlock(2, 44100, int64_t(i) * kBlockFrames, kBlockFrames); });
  source.Join();
  StopAndJoin();

  const std::vector<WriterCall> calls = writers.Calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.kind == 'V'; }), kPictures);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.kind == 'A'; }), kBlocks);
  // Each stream in increasing start time. Across the streams the merge holds
  // while both rings hold entries (the gate cases above); a ring that is
  // empty for a moment lets the other stream's head through.
  int64_t lastPicture = -1, lastBlock = -1;
  for (const WriterCall& call : calls) {
    int64_t& last = call.kind == 'V' ? lastPicture : lastBlock;
    EXPECT_LT(last, call.start) << call.kind << " at " << call.start;
    last = call.start;
  }
  // The writer saw at most one entry beyond kRingWaitThreshold waiting in each ring, so the pacing
  // and the thread's draining kept the rings bounded.
  EXPECT_LE(writers.MostWaitingPictures(), kRingWaitThreshold + 1);
  EXPECT_LE(writers.MostWaitingBlocks(), kRingWaitThreshold + 1);
  EXPECT_EQ(FeedJobOutcome.load(), kFeedComplete);
  EXPECT_EQ(dialog.LastArgument(CJ_PROGRESS), 100);
}

// ---- the real encoder ------------------------------------------------------------------

class Arguments {
 public:
  // Each pointer points into a string held by texts_, which is not changed afterwards, so the
  // pointers stay valid. The trailing null ends argv as C programs expect, while Argc counts only
  // the strings.
  explicit Arguments(std::vector<std::string> arguments) : texts_(std::move(arguments)) {
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  int Argc() const { return static_cast<int>(texts_.size()); }
  char** Argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

TEST_F(FeedThreadsTest, RealEncoderWritesAPlayableFileFromTheRings) {
  encoded_media::QuietFfmpeg();
  // The arguments scale the 320x240 pictures to 352x240 and encode 44100 Hz stereo sound. The
  // paced threads feed 75 pictures and 3*44100/1152 = 114 blocks, truncated, through the rings.
  constexpr int kW = 320, kH = 240, kBlockFrames = 1152;
  constexpr double kSeconds = 3;
  SourceVideoFormat.width = kW;
  SourceVideoFormat.height = kH;
  SourceVideoFormat.framesPerSecond = 25;
  Job().trimEnd = kSeconds;
  const std::string path = output.File("clip.mpg");
  Arguments arguments({"ffmpeg", "-y", "-i", "sarvex", "-vcodec", "mpeg1video", "-s", "352x240", "-r", "29.970000",
                       "-b", "1150k", "-acodec", "mp2", "-ac", "2", "-ab", "224.000000k", "-ar", "44100", path});
  outside::OutsideLibraries libraries;
  // The library is started before the pipeline is made; an unstarted library refuses the first
  // picture, as the next test shows.
  ASSERT_EQ(libraries.fnStartSarvex(arguments.Argc(), arguments.Argv(), 4, 3, 0), 0) << libraries.LastError();

  clock.realSleep = true;
  pipeline = std::make_unique<RingFeedPipeline>(dialog.Handle(), libraries, clock.Clock());
  FeedDoneFlag = 0;
  pipeline->StartFeedThread(JobWriter::kGeneral);
  PacedSource source(
      static_cast<int>(kSeconds * 25), 25.0, static_cast<int>(kSeconds * 44100 / kBlockFrames), kBlockFrames, 44100,
      [](int i) { return encoded_media::SolidPicture(kW, kH, encoded_media::kGreen, i); },
      [](int i) { return encoded_media::SineBlock(2, 44100, int64_t(i) * kBlockFrames, kBlockFrames); });
  source.Join();
  StopAndJoin();
  ASSERT_EQ(FeedJobOutcome.load(), kFeedComplete) << FeedFailureText();
  // The outcome is checked first; stopping the library then finishes the file before it is
  // inspected.
  ASSERT_EQ(libraries.fnStopSarvex(), 0) << libraries.LastError();

  const encoded_media::FileFacts facts = encoded_media::Inspect(path);
  ASSERT_TRUE(facts.opened);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
  ASSERT_NE(facts.First(AVMEDIA_TYPE_AUDIO), nullptr);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->width, 352);
  EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->sampleRate, 44100);
  // The file's length may differ from the 3 s fed by up to half a second.
  EXPECT_NEAR(facts.seconds, kSeconds, 0.5);
  const encoded_media::DecodedPicture picture(path, 40);
  ASSERT_TRUE(picture.Valid());
  // Samples the centre of the 352x240 output; the solid green input should still read near green's
  // luma.
  const encoded_media::Yuv seen = picture.Sample(176, 120);
  EXPECT_NEAR(seen.y, encoded_media::kGreen.y, 20);
  EXPECT_GT(encoded_media::AudioPeak(path).value_or(0), 4000);
}

// The library was never started, so it refuses the first picture, and the job's failure text is
// the library's own last error.
TEST_F(FeedThreadsTest, RealEncoderFailureEndsTheJobWithItsMessage) {
  encoded_media::QuietFfmpeg();
  outside::OutsideLibraries libraries;  // never started: the first picture is refused
  PushPicture(kSecond);
  pipeline = std::make_unique<RingFeedPipeline>(dialog.Handle(), libraries, clock.Clock());
  FeedDoneFlag = 0;
  pipeline->StartFeedThread(JobWriter::kGeneral);
  WaitUntilDone();
  EXPECT_EQ(FeedJobOutcome.load(), kFeedFailed);
  EXPECT_FALSE(libraries.LastError().empty());
  EXPECT_EQ(FeedFailureText(), libraries.LastError());
  EXPECT_EQ(dialog.Count(CJ_FINISH), 1);
}

}  // namespace
