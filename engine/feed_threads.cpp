#include "engine/feed_threads.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <thread>

#include "engine/conversion_flags.h"
#include "engine/convert_job_handler.h"
#include "engine/ffmpeg_progress.h"
#include "engine/range_shortfall.h"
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
class FeedWriter {
 public:
  explicit FeedWriter(const FeedThreadContext& context) : context_(context), writers_(*context.writers) {}
  virtual ~FeedWriter() = default;
  // Whether the first wait needs a picture and a sound block both.
  virtual bool NeedsBothStreams() const = 0;
  // Whether the job's output carries pictures when the source has them.
  virtual bool WritesPictures(const CONVERT_PARAM& job) const { return !job.audioOnly; }
  // Opens the output from the first samples (either may be absent).
  virtual bool Open(const RingEntry* video, const RingEntry* audio, std::string& error) = 0;
  virtual int Video(const RingEntry& entry) = 0;
  virtual int Audio(const RingEntry& entry) = 0;
  virtual const char* Name() const = 0;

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

class FeedLoop {
 public:
  FeedLoop(const FeedThreadContext& context, FeedWriter& writer) : context_(context), writer_(writer) {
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
    if (!FirstWait()) {
      SetFailureText(NoSamplesText());
      FeedJobOutcome = kFeedNoSamples;
      FeedDoneFlag = 1;
      Post(CJ_FINISH, 0);
      return;
    }
    if (SampleRingFault.load() == kRingFaultNone) SetGateAndOpen();
    if (!failed_ && SampleRingFault.load() == kRingFaultNone) Feed();
    if (!failed_ && SampleRingFault.load() != kRingFaultNone) Fail(SampleRingFaultText());
    End();
  }

 private:
  bool LeavesFirstWait() const {
    if (FeedStopFlag.load() || SampleRingFault.load() != kRingFaultNone) return true;
    const bool video = VideoRing.Count() > 0, audio = AudioRing.Count() > 0;
    if (writer_.NeedsBothStreams()) return (!hasVideo_ || video) && (!hasAudio_ || audio);
    return hasVideo_ ? video : audio;
  }

  bool FirstWait() {
    for (int pass = 0; pass < context_.firstWaitPasses; ++pass) {
      if (LeavesFirstWait()) return true;
      context_.clock.sleep(std::chrono::milliseconds(kFirstWaitPassMilliseconds));
    }
    return LeavesFirstWait();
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
  void SetGateAndOpen() {
    RingEntry video, audio;
    const bool haveVideo = VideoRing.PeekHead(video), haveAudio = AudioRing.PeekHead(audio);
    FirstVideoStart = haveVideo ? video.startTime : -1;
    FirstAudioStart = haveAudio ? audio.startTime : -1;
    EncodeGate = std::max<int64_t>({FirstVideoStart.load(), FirstAudioStart.load(), 0});
    std::string error;
    if (!writer_.Open(haveVideo ? &video : nullptr, haveAudio ? &audio : nullptr, error)) Fail(error);
  }

  void Feed() {
    while (true) {
      if (SampleRingFault.load() != kRingFaultNone) return;
      // After the stop the callbacks store nothing more: what waits is
      // written out, then the loop ends.
      const bool stopping = FeedStopFlag.load() != 0;
      RingEntry video, audio;
      const bool haveVideo = VideoRing.PeekHead(video), haveAudio = AudioRing.PeekHead(audio);
      if (haveVideo && (!haveAudio || video.startTime <= audio.startTime)) {
        if (!Take(VideoRing, video, true)) return;
      } else if (haveAudio) {
        if (!Take(AudioRing, audio, false)) return;
      } else if (stopping) {
        return;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      UpdateProgress();
      if (stopping) continue;
      if (StallCheckFired()) {
        stalled_ = true;
        return;
      }
    }
  }

  // Samples before the gate are taken without being written; the rest are
  // written, and a writer that refuses one ends the job.
  bool Take(SampleRing& ring, const RingEntry& entry, bool isVideo) {
    if (entry.startTime >= EncodeGate.load()) {
      const int result = isVideo ? writer_.Video(entry) : writer_.Audio(entry);
      if (result != 0) {
        ring.PopHead();
        Fail(writer_.FailureOf(isVideo ? "a picture" : "a sound block"));
        return false;
      }
      ++(isVideo ? picturesWritten_ : blocksWritten_);
    }
    ring.PopHead();
    return true;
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

  void Fail(const std::string& text) {
    failed_ = true;
    SetFailureText(text);
  }

  void End() {
    if (!failed_ && stalled_) JudgeOutput();
    FeedJobOutcome = failed_ ? kFeedFailed : kFeedComplete;
    FeedDoneFlag = 1;
    if (!FeedStopFlag.load()) Post(CJ_FINISH, 0);
  }

  // A source that stopped moving without giving a kind of stream the
  // output should hold, or well short of its range, did not finish.
  void JudgeOutput() {
    const std::string& source = context_.job.sourcePath;
    if (expectsVideo_ && picturesWritten_ == 0) {
      Fail("The output of \"" + source + "\" has no video: no picture of the source could be decoded.");
      return;
    }
    if (expectsAudio_ && blocksWritten_ == 0) {
      Fail("The output of \"" + source + "\" has no sound: none of the source's sound could be decoded.");
      return;
    }
    const double length = context_.job.trimEnd - context_.job.trimStart;
    const double reached = ReferenceTimeToSeconds(std::max(LastVideoStopTime(), LastAudioStopTime()));
    if (FallsWellShort(reached, length)) Fail(ShortfallText(reached, length));
  }

  void Post(int code, win::LParam argument) const {
    if (context_.dialog != 0) win::PostMessage(context_.dialog, WM_CONVERT_JOB, static_cast<win::WParam>(code), argument);
  }

  const FeedThreadContext& context_;
  FeedWriter& writer_;
  bool hasVideo_ = true;
  bool hasAudio_ = true;
  bool expectsVideo_ = true;
  bool expectsAudio_ = true;
  int64_t picturesWritten_ = 0;
  int64_t blocksWritten_ = 0;
  bool failed_ = false;
  bool stalled_ = false;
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

FeedClock FeedClock::System() {
  FeedClock clock;
  clock.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
  clock.wallSecond = []() -> std::optional<int> {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return std::nullopt;
    return local.tm_sec % 60;
  };
  return clock;
}

FeedProgress ComputeFeedProgress(int64_t stopTime, double trimStart, double trimEnd) {
  FeedProgress progress;
  progress.position = static_cast<double>(stopTime / kUnitsPerSecond);
  if (trimStart < trimEnd) progress.percent = progress.position * 100.0 / (trimEnd - trimStart) + 0.5;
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
