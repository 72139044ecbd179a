#include "engine/feed_threads.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>

#include "engine/conversion_flags.h"
#include "engine/convert_job_handler.h"
#include "engine/ffmpeg_progress.h"
#include "engine/range_shortfall.h"
#include "engine/ring_feeder.h"
#include "engine/sample_rings.h"
#include "engine/writer_records.h"
#include "platform/com/reference_time.h"
#include "platform/outside/outside_encoders.h"
#include "platform/outside/outside_libraries.h"

std::atomic<int> FeedJobOutcome{kFeedRunning};
std::atomic<double> FeedJobPosition{0};
std::atomic<double> FeedJobRemaining{0};

namespace {

constexpr int kStatusColumn = 5;
constexpr int kStallCheckEvery = 20;  // wall-clock seconds
constexpr int kFirstWaitPassMilliseconds = 10;

std::mutex FailureTextLock;
std::string FailureText;

void SetFailureText(const std::string& text) {
  std::lock_guard<std::mutex> hold(FailureTextLock);
  FailureText = text;
}

// How one writer takes the samples.
class FeedWriter : public RingWriter<RingEntry> {
 public:
  explicit FeedWriter(const FeedThreadContext& context) : context_(context), writers_(*context.writers) {}
  // Whether the first wait needs a picture and a sound block both.
  virtual bool NeedsBothStreams() const = 0;
  // Whether the job's output carries pictures when the source has them.
  virtual bool WritesPictures(const CONVERT_PARAM& job) const { return !job.audioOnly; }
  virtual int Video(const RingEntry& entry) = 0;
  virtual int Audio(const RingEntry& entry) = 0;
  virtual const char* Name() const = 0;

  // The samples keep their own start times: the writers count from the
  // range's start, not from the gate.
  bool Write(const RingEntry& entry, bool video, int64_t, std::string& error) override {
    if ((video ? Video(entry) : Audio(entry)) == 0) return true;
    error = FailureOf(video ? "a picture" : "a sound block");
    return false;
  }

  // The library's own words for its last failure when it has them.
  std::string FailureOf(const char* what) const {
    return OutsideLibraryError(writers_, std::string("The ") + Name() + " writer refused " + what + ".");
  }

 protected:
  WriterSourceFacts Facts(const RingEntry* video, const RingEntry* audio) const {
    WriterSourceFacts facts;
    facts.probeFrameRate = context_.probeFrameRate;
    if (video) {
      facts.pictureWidth = video->width;
      facts.pictureHeight = video->height;
    }
    if (audio) {
      facts.channels = audio->width;
      facts.sampleRate = audio->height;
    }
    return facts;
  }

  const FeedThreadContext& context_;
  outside::OutsideEncoders& writers_;
};

class SarvexWriter : public FeedWriter {
 public:
  using FeedWriter::FeedWriter;
  bool NeedsBothStreams() const override { return false; }
  bool Open(const RingEntry*, const RingEntry*, std::string&) override { return true; }  // started by the queue
  int Video(const RingEntry& e) override {
    return writers_.fnEncodeVideoData(e.width, e.height, e.startTime, const_cast<uint8_t*>(e.data), e.size);
  }
  int Audio(const RingEntry& e) override {
    return writers_.fnEncodeAudioData(e.width, e.height, e.startTime, const_cast<uint8_t*>(e.data), e.size);
  }
  const char* Name() const override { return "sarvex"; }
};

// The ASF and RealMedia writers share their shape: one record, four commands.
template <typename Record, int (outside::OutsideEncoders::*Command)(int, Record*) noexcept,
          bool (*Fill)(Record&, WriterRecordTexts&, const CONVERT_PARAM&, const WriterSourceFacts&, std::string&)>
class RecordWriter : public FeedWriter {
 public:
  RecordWriter(const FeedThreadContext& context, Record& record, WriterRecordTexts& texts, const char* name,
               bool alwaysPictures = false)
      : FeedWriter(context), record_(record), texts_(texts), name_(name), alwaysPictures_(alwaysPictures) {}
  bool NeedsBothStreams() const override { return true; }
  bool WritesPictures(const CONVERT_PARAM& job) const override {
    return alwaysPictures_ || FeedWriter::WritesPictures(job);
  }
  bool Open(const RingEntry* video, const RingEntry* audio, std::string& error) override {
    if (!Fill(record_, texts_, context_.job, Facts(video, audio), error)) return false;
    if ((writers_.*Command)(outside::kWriterOpen, &record_) != 0) {
      error = FailureOf("to open the output");
      return false;
    }
    return true;
  }
  int Video(const RingEntry& e) override { return Write(outside::kWriterVideo, e); }
  int Audio(const RingEntry& e) override { return Write(outside::kWriterAudio, e); }
  const char* Name() const override { return name_; }

 private:
  int Write(int command, const RingEntry& e) {
    record_.sampleStart = e.startTime;
    record_.sampleData = const_cast<uint8_t*>(e.data);
    record_.sampleSize = e.size;
    return (writers_.*Command)(command, &record_);
  }
  Record& record_;
  WriterRecordTexts& texts_;
  const char* name_;
  bool alwaysPictures_;
};

using QuendleWriter = RecordWriter<QUENDLE_CmdPara_t, &outside::OutsideEncoders::QUENDLECMD, &FillQuendleOpenFields>;
using MorvaneWriter = RecordWriter<MORVANE_Cmd_t, &outside::OutsideEncoders::morvane_cmd, &FillMorvaneOpenFields>;

SignalWaits WaitsOf(const FeedClock& clock) {
  SignalWaits waits;
  waits.now = clock.now;
  waits.wait = clock.wait;
  return waits;
}

// The converter's side of the shared feeder: the job's first wait, the
// drain after a stop, the progress and the stall check, and the verdict on
// the output once the job has ended.
class FeedLoop : public FeedHooks {
 public:
  FeedLoop(const FeedThreadContext& context, FeedWriter& writer)
      : context_(context), writer_(writer), feeder_(VideoRing, AudioRing, writer, *this, WaitsOf(context.clock)) {
    // A source the renderers report without pictures (or a job whose output
    // has none) is fed from its sound alone, one without sound from its
    // pictures alone. Otherwise the writer opens from a picture and a sound
    // block both, whichever stream's first sample is decoded first.
    hasVideo_ = writer.WritesPictures(context.job) && context.videoFormat.width > 0 && context.videoFormat.height > 0;
    hasAudio_ = context.audioFormat.channels > 0;
    if (!hasVideo_ && !hasAudio_) hasVideo_ = true;
    // The output should hold each kind the source has and the job takes,
    // whether or not the graph managed to decode it.
    expectsVideo_ = writer.WritesPictures(context.job) && (hasVideo_ || context.probeHasVideo);
    expectsAudio_ = hasAudio_ || context.probeHasAudio;
  }

  void Run() {
    FeedJobOutcome = kFeedRunning;
    SetFailureText("");
    FeedDoneFlag = 0;
    const auto wait = std::chrono::milliseconds(int64_t{context_.firstWaitPasses} * kFirstWaitPassMilliseconds);
    if (feeder_.WaitForFirstData([this] { return HasFirstSamples(); }, wait) ==
        RingFeeder<RingEntry>::FirstData::kTimedOut) {
      SetFailureText(NoSamplesText());
      FeedJobOutcome = kFeedNoSamples;
      FeedDoneFlag = 1;
      Post(CJ_FINISH, 0);
      return;
    }
    if (SampleRingFault.load() == kRingFaultNone) Open();
    if (!failed_ && SampleRingFault.load() == kRingFaultNone) {
      const auto end = feeder_.Merge();
      ended_ = end == RingFeeder<RingEntry>::End::kEnded;
    }
    if (!failed_ && SampleRingFault.load() != kRingFaultNone) Fail(SampleRingFaultText());
    End();
  }

  // FeedHooks
  bool StopAsked() const override { return FeedStopFlag.load() != 0; }
  // After the stop the callbacks store nothing more: what waits is
  // written out, then the loop ends.
  bool DrainsOnStop() const override { return true; }
  bool Failed() const override { return failed_ || SampleRingFault.load() != kRingFaultNone; }
  void Fail(const std::string& text) override {
    failed_ = true;
    SetFailureText(text);
  }
  // Nothing to do but wait for samples, a stop, or the next stall check.
  IdleVerdict WhenEmpty(TimePoint&) override {
    const std::chrono::milliseconds until = context_.clock.untilNextCheck();
    if (until == kWaitForever) return IdleVerdict::WaitForEvent();
    return IdleVerdict::WaitUntil(context_.clock.now() + until);
  }
  bool AfterRound(bool stopping) override {
    UpdateProgress();
    return stopping || !StallCheckFired();
  }

 private:
  bool HasFirstSamples() const {
    if (SampleRingFault.load() != kRingFaultNone) return true;
    const bool video = VideoRing.Count() > 0, audio = AudioRing.Count() > 0;
    if (writer_.NeedsBothStreams()) return (!hasVideo_ || video) && (!hasAudio_ || audio);
    return hasVideo_ ? video : audio;
  }

  // What the first wait waited for in vain.
  std::string NoSamplesText() const {
    const bool both = writer_.NeedsBothStreams() && hasVideo_ && hasAudio_;
    const char* what = both ? "no picture and sound" : hasVideo_ ? "no picture" : "no sound";
    const int seconds = context_.firstWaitPasses * kFirstWaitPassMilliseconds / 1000;
    return "The source \"" + context_.job.sourcePath + "\" gave " + what + " within " + std::to_string(seconds) +
           " seconds.";
  }

  // The gate comes from this job's first samples only: a ring still empty
  // here has nothing of this job, whatever its slots kept from the last one.
  void Open() {
    const RingEntry* video = nullptr;
    const RingEntry* audio = nullptr;
    feeder_.OpenAtGate(video, audio);
    FirstVideoStart = video ? video->startTime : -1;
    FirstAudioStart = audio ? audio->startTime : -1;
    EncodeGate = std::max<int64_t>(feeder_.Gate(), 0);
  }

  // The stop time of the stream that shows the job's progress; a source
  // without pictures shows its sound's.
  int64_t ProgressStopTime() const {
    return context_.job.audioOnly || !hasVideo_ ? LastAudioStopTime() : LastVideoStopTime();
  }

  void UpdateProgress() {
    const FeedProgress progress = ComputeFeedProgress(ProgressStopTime(), context_.job.trimStart, context_.job.trimEnd);
    FeedJobPosition = progress.position;
    FeedJobRemaining = progress.remaining;
    if (UpdateProgressCaption(FormatProgressCaption(progress.percent, progress.remaining))) {
      Post(CJ_PROGRESS, static_cast<win::LParam>(progress.percent));
    }
  }

  // Every 20 wall-clock seconds: has anything moved since the last check?
  // Either stream counts, so a source whose pictures end before its sound is
  // not cut at the end of its pictures.
  bool StallCheckFired() {
    const std::optional<int> second = context_.clock.wallSecond();
    if (!second || *second % kStallCheckEvery != 0 || *second == StallCheckSecond.load()) return false;
    StallCheckSecond = *second;
    const double marker = ReferenceTimeToSeconds(std::max(LastVideoStopTime(), LastAudioStopTime()));
    if (marker == StallCheckPosition.load()) return true;
    StallCheckPosition = marker;
    return false;
  }

  // Every job that ended by itself is judged; one the queue stopped keeps
  // what it wrote (the row reads "Stopped").
  void End() {
    if (!failed_ && ended_) JudgeOutput();
    FeedJobOutcome = failed_ ? kFeedFailed : kFeedComplete;
    FeedDoneFlag = 1;
    if (!FeedStopFlag.load()) Post(CJ_FINISH, 0);
  }

  // A source that stopped moving without giving a kind of stream the
  // output should hold, or well short of what it should reach, did not
  // finish. What it should reach follows the in-process run's rule: the
  // job's range, and the length the source's container announces from the
  // range's start on (no more than the range, unless the range runs to the
  // source's end), whichever is longer. A cut file whose probe measured
  // only what is left of it is caught so, as it is in process.
  void JudgeOutput() {
    const std::string& source = context_.job.sourcePath;
    if (expectsVideo_ && feeder_.Written(true) == 0) {
      Fail("The output of \"" + source + "\" has no video: no picture of the source could be decoded.");
      return;
    }
    if (expectsAudio_ && feeder_.Written(false) == 0) {
      Fail("The output of \"" + source + "\" has no sound: none of the source's sound could be decoded.");
      return;
    }
    const CONVERT_PARAM& job = context_.job;
    const double range = job.trimEnd - job.trimStart;
    const double announced = ExpectedSeconds(context_.announcedSeconds(source), job.trimStart,
                                             job.RangeEndsAtSourceEnd() ? -1 : range);
    const double expected = std::max(range, announced);
    const double reached = ReferenceTimeToSeconds(std::max(LastVideoStopTime(), LastAudioStopTime()));
    if (FallsWellShort(reached, expected)) Fail(ShortfallText(reached, expected));
  }

  void Post(int code, win::LParam argument) const {
    if (context_.dialog != 0) win::PostMessage(context_.dialog, WM_CONVERT_JOB, static_cast<win::WParam>(code), argument);
  }

  const FeedThreadContext& context_;
  FeedWriter& writer_;
  RingFeeder<RingEntry> feeder_;
  bool hasVideo_ = true;
  bool hasAudio_ = true;
  bool expectsVideo_ = true;
  bool expectsAudio_ = true;
  bool failed_ = false;
  bool ended_ = false;
};

int RunFeed(const FeedThreadContext& context, FeedWriter& writer) {
  FeedLoop(context, writer).Run();
  return 0;
}

// Without a writer there is nothing to feed; the job still has to end.
int EndWithoutWriter(const FeedThreadContext& context) {
  SetFailureText("No encoder library is bound for the job.");
  FeedJobOutcome = kFeedFailed;
  FeedDoneFlag = 1;
  if (!FeedStopFlag.load() && context.dialog != 0) win::PostMessage(context.dialog, WM_CONVERT_JOB, CJ_FINISH, 0);
  return 0;
}

}  // namespace

std::string OutsideLibraryError(const outside::OutsideEncoders& writers, const std::string& fallback) {
  if (const auto* libraries = dynamic_cast<const outside::OutsideLibraries*>(&writers)) {
    std::string error = libraries->LastError();
    if (!error.empty()) return error;
  }
  return fallback;
}

std::string FeedFailureText() {
  std::lock_guard<std::mutex> hold(FailureTextLock);
  return FailureText;
}

namespace {

// How long until the wall clock's next second that is a multiple of 20,
// a little past its start so that the second reads as the new one.
std::chrono::milliseconds UntilNextWallCheck() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t whole = system_clock::to_time_t(now);
  std::tm local{};
  if (whole == static_cast<std::time_t>(-1) || !localtime_r(&whole, &local)) return kWaitForever;
  const auto intoSecond = duration_cast<milliseconds>(now - system_clock::from_time_t(whole));
  const int secondsAhead = kStallCheckEvery - local.tm_sec % kStallCheckEvery;
  return milliseconds(1000 * secondsAhead) - intoSecond + milliseconds(5);
}

}  // namespace

FeedClock FeedClock::System() {
  const SignalWaits waits = SignalWaits::System();
  FeedClock clock;
  clock.now = waits.now;
  clock.wait = waits.wait;
  clock.wallSecond = []() -> std::optional<int> {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return std::nullopt;
    return local.tm_sec % 60;
  };
  clock.untilNextCheck = &UntilNextWallCheck;
  return clock;
}

FeedClock FeedClock::Simulated() {
  auto elapsed = std::make_shared<std::atomic<int64_t>>(0);  // milliseconds
  FeedClock clock;
  clock.now = [elapsed] {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(elapsed->load()));
  };
  clock.wait = [elapsed](const WaitSignal& signal, uint64_t seen, std::chrono::milliseconds span) {
    if (span == kWaitForever) {
      signal.WaitChange(seen, kWaitForever);
    } else {
      *elapsed += span.count();
    }
  };
  clock.wallSecond = []() -> std::optional<int> { return std::nullopt; };
  clock.untilNextCheck = [] { return kWaitForever; };
  return clock;
}

FeedClock FeedClock::QuickStallCheck(std::chrono::milliseconds every) {
  using namespace std::chrono;
  FeedClock clock = System();
  const int64_t period = std::max<int64_t>(every.count(), 1);
  const auto sinceStart = [] { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); };
  // A minute of three periods: every period starts with a "second" that is
  // a multiple of 20 and lasts a twentieth of it, so that two checks are
  // never much less than a period apart, as real ones are 19 s or more.
  clock.wallSecond = [=]() -> std::optional<int> {
    return static_cast<int>((sinceStart() * kStallCheckEvery / period) % 60);
  };
  clock.untilNextCheck = [=] { return milliseconds(period - sinceStart() % period + 1); };
  return clock;
}

FeedProgress ComputeFeedProgress(int64_t stopTime, double trimStart, double trimEnd) {
  FeedProgress progress;
  progress.position = static_cast<double>(stopTime / kUnitsPerSecond);
  // The half percent rounds the display up; a range run to its end shows
  // 100, never more.
  if (trimStart < trimEnd)
    progress.percent = std::min(progress.position * 100.0 / (trimEnd - trimStart) + 0.5, 100.0);
  progress.remaining = (trimEnd - trimStart) - progress.position;
  return progress;
}

int SarvexFeedThread(const FeedThreadContext& context) {
  if (!context.writers) return EndWithoutWriter(context);
  SarvexWriter writer(context);
  return RunFeed(context, writer);
}

int QuendleFeedThread(const FeedThreadContext& context) {
  if (!context.writers) return EndWithoutWriter(context);
  QuendleWriter writer(context, QuendleRecord, QuendleRecordTexts, "quendle");
  return RunFeed(context, writer);
}

int MorvaneFeedThread(const FeedThreadContext& context) {
  if (!context.writers) return EndWithoutWriter(context);
  // RealMedia files always carry RealVideo. The profiles leave the codec to
  // the container, so the argument builder marks these jobs sound-only.
  MorvaneWriter writer(context, MorvaneRecord, MorvaneRecordTexts, "morvane", true);
  return RunFeed(context, writer);
}

void MarkFeedOutcomeRow(JobListPort& jobList, int row) {
  const int outcome = FeedJobOutcome.load();
  if (outcome != kFeedComplete && outcome != kFeedFailed && outcome != kFeedNoSamples) return;
  if (row < 0 || row >= jobList.RowCount() || jobList.ColumnCount() <= kStatusColumn) return;
  jobList.ClearCurrentRowProgress();
  jobList.SetCellText(row, kStatusColumn, outcome == kFeedComplete ? kCompleteText : kFailedText);
}
