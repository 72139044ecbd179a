/*
 * Tests ConvertJobHandler, which walks the job list, runs each ticked job either in-process
 * through CIpodEncoder's front end or as a graph that feeds an outside writer, and reports to the
 * dialog's list, controls and prompts. Every fake appends to one shared EventLog, so a test reads
 * both what happened and in what order. The test dialog forwards WM_CONVERT_JOB to the handler,
 * and continuations the handler posts run only when Drain pumps the message loop. Graph jobs stay
 * running until a test calls FakeFeeds::FinishJob or stops them, while in-process jobs finish
 * inside the start. Looped tests call SetUp again per case and clear the log and fakes by hand;
 * the last two tests put the real ring pipeline behind a second handler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "converter/product_constants.h"
#include "engine/conversion_flags.h"
#include "engine/convert_job_handler.h"
#include "engine/device_profiles.h"
#include "engine/profile_applier.h"
#include "engine/inprocess_encoder.h"
#include "engine/job_list.h"
#include "engine/ring_feed_pipeline.h"
#include "engine/sample_rings.h"
#include "platform/com/reference_time.h"
#include "platform/outside/outside_encoders.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/settings/settings_store.h"
#include "tests/support/dialog_port_fakes.h"
#include "tests/support/temp_folder.h"

namespace {

bool Contains(const EventLog& log, const std::string& event) {
  return std::find(log.begin(), log.end(), event) != log.end();
}
// Position of the first matching event in the log, or -1 when it never happened; order checks
// compare two of these.
int IndexOf(const EventLog& log, const std::string& event) {
  auto it = std::find(log.begin(), log.end(), event);
  return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

// Fake graph: opening logs the path and either loads (kMediaLoaded) or fills the error with a
// "Cannot render" message; RunRange keeps its range, in units of 10,000,000 per second (2 s is
// 20000000).
class FakeGraph : public ConversionGraph {
 public:
  explicit FakeGraph(EventLog& log) : log_(log) {}
  bool openSucceeds = true;
  int loadState = 0;
  int64_t runStart = -1, runStop = -1;

  void CloseMedia() override { loadState = 0; }
  bool OpenMedia(const std::string& path, std::string& error) override {
    log_.push_back("open " + path);
    if (!openSucceeds) {
      error = "Cannot render " + path;
      return false;
    }
    loadState = kMediaLoaded;
    return true;
  }
  int MediaLoadState() const override { return loadState; }
  bool HasGraph() const override { return loadState == kMediaLoaded; }
  int GetGraphState() const override { return 0; }
  void ClearPlaybackValue() override {}
  bool IsFileSource() const override { return true; }
  void AttachSampleCallbacks(bool attach) override { log_.push_back(attach ? "attach" : "detach"); }
  void SetStopWaiting(bool) override {}
  // A 320x240 picture; the test that hands the renderer a frame sizes its buffer from this format.
  SOURCE_VIDEO_FORMAT GetVideoFormat() override { return {320, 240, 12, 0, 25.0, 0}; }
  SOURCE_AUDIO_FORMAT GetAudioFormat() override { return {1, 2, 44100, 16, 1411200.0}; }
  void RunRange(int64_t start, int64_t stop) override {
    runStart = start;
    runStop = stop;
    log_.push_back("run");
  }
  void Stop() override { log_.push_back("graph stop"); }

 private:
  EventLog& log_;
};

// Stands in for the rings and the feed thread: the thread it starts waits
// for the stop flag (as a real feed thread blocked on an empty ring would)
// unless the test finishes the job first.
class FakeFeeds : public FeedPipeline {
 public:
  explicit FakeFeeds(EventLog& log) : log_(log) {}
  // Joins in the destructor, since destroying a std::thread that is still joinable ends the
  // process.
  ~FakeFeeds() override { Join(); }
  std::vector<JobWriter> started;

  // Resetting the rings clears FeedStopFlag, so each job's feed thread starts unstopped.
  void ResetSampleRings() override { FeedStopFlag = 0; }
  void StartFeedThread(JobWriter writer) override {
    // Joins the previous job's thread first, so at most one feed thread exists at a time and
    // thread_ can be reassigned.
    Join();
    started.push_back(writer);
    log_.push_back("feed");
    // The thread polls every millisecond until the stop or done flag is set, then sets
    // FeedDoneFlag as a finished feed would.
    thread_ = std::thread([] {
      while (!FeedStopFlag && !FeedDoneFlag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      FeedDoneFlag = 1;
    });
  }
  // What a feed thread does at the end of its source.
  void FinishJob(win::Window& dialog) {
    // Raises the done flag so the thread leaves its loop, joins it, then posts CJ_FINISH; the post
    // is handled only when the test drains the loop.
    FeedDoneFlag = 1;
    Join();
    dialog.Post(WM_CONVERT_JOB, CJ_FINISH, 0);
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  EventLog& log_;
  std::thread thread_;
};

class FakeWriters : public outside::OutsideEncoders {
 public:
  explicit FakeWriters(EventLog& log) : log_(log) {}
  std::vector<std::string> startArguments;
  // The start makes the output file (as a writer that fails later would
  // leave it) and answers startResult; the stop answers stopResult.
  bool startMakesOutput = false;
  int startResult = 0;
  int stopResult = 0;

  // Logs the aspect it was given; with startMakesOutput it creates the file named by the last
  // argument, the output path, before answering startResult.
  int fnStartSarvex(int argc, char** argv, int aspectX, int aspectY, int64_t) noexcept override {
    startArguments.assign(argv, argv + argc);
    log_.push_back("sarvex start " + std::to_string(aspectX) + ":" + std::to_string(aspectY));
    if (startMakesOutput && argc > 0) std::ofstream(argv[argc - 1]) << "half a file";
    return startResult;
  }
  int fnEncodeVideoData(int, int, int64_t, uint8_t*, int) noexcept override { return 0; }
  int fnEncodeAudioData(int, int, int64_t, uint8_t*, int) noexcept override { return 0; }
  int fnStopSarvex() noexcept override {
    log_.push_back("sarvex stop");
    return stopResult;
  }
  // Logs the command number; the writer test expects one "quendle 3" when an ASF job ends and one
  // "morvane 3" when a RealMedia job ends.
  int QUENDLECMD(int command, QUENDLE_CmdPara_t*) noexcept override {
    log_.push_back("quendle " + std::to_string(command));
    return 0;
  }
  int morvane_cmd(int command, MORVANE_Cmd_t*) noexcept override {
    log_.push_back("morvane " + std::to_string(command));
    return 0;
  }

 private:
  EventLog& log_;
};

// The in-process front end: records the vector and "writes" a given size.
class FakeFrontEnd : public FfmpegFrontEnd {
 public:
  explicit FakeFrontEnd(EventLog& log) : log_(log) {}
  int writtenKilobytes = 100;
  int result = 0;
  std::string failure;  // what the run says went wrong
  std::function<void()> duringRun;
  std::vector<std::string> arguments;

  double reached = -1;  // seconds of the range converted, -1 unknown
  std::string LastFailure() const override { return failure; }
  double LastReachedSeconds() const override { return reached; }
  // Records the argument vector, logs the run, lets duringRun act in the middle (write a file,
  // stop the job), then sets the current job's outputKilobytes as if that much had been written.
  int Run(int argc, char** argv) override {
    arguments.assign(argv, argv + argc);
    FfmpegStopSignal = 0;  // every run starts from a reset, as the real one does
    log_.push_back("ffmpeg run");
    if (duringRun) duringRun();
    // Writes the size only when CurrentJobIndex names a row, so a run with no current job leaves
    // the list untouched.
    if (CurrentJobIndex >= 0 && CurrentJobIndex < JobList.Size()) GetJobAt(CurrentJobIndex).outputKilobytes = writtenKilobytes;
    // A stop raised during the run makes it answer 255 instead of result.
    return FfmpegStopSignal ? 255 : result;
  }

 private:
  EventLog& log_;
};

class TestDialog : public win::Window {
 public:
  ConvertJobHandler* handler = nullptr;
  // Only WM_CONVERT_JOB reaches the handler; every other message, such as the one posted during a
  // stopped run, is answered 0.
  win::LResult WindowProc(win::MessageId message, win::WParam w, win::LParam l) override {
    if (message == WM_CONVERT_JOB && handler) return handler->OnConvertJobMessage(w, l);
    return 0;
  }
};

class ConvertJobHandlerTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so every fake exists before the handler that is given
  // references to them; the dialog then gets the handler and the encoder the fake front end.
  ConvertJobHandlerTest()
      : jobList(&log), prompts(&log), graph(log), feeds(log), writers(log), frontEnd(log),
        handler(dialog, ConvertDialogPorts{jobList, controls, prompts},
                ConversionBackends{graph, feeds, writers, encoder}) {
    dialog.handler = &handler;
    encoder.SetFrontEnd(&frontEnd);
  }

  void SetUp() override {
    // Points XDG_CONFIG_HOME at the fixture's temp folder, so stored settings such as
    // CurrentFormat are written under it.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    InstallProductValues(ConverterProductValues());
    // Outputs go into the output temp folder; the name-holding test expects a.mp4 there.
    SavePathInUse = output.Path().string();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
    CurrentJobIndex = -1;
    CurrentJob = CONVERT_PARAM{};
    // These flags are process-wide and outlive a test or loop case, so each is cleared before the
    // next one.
    UserStopFlag = 0;
    FeedDoneFlag = 0;
    FeedStopFlag = 0;
    ActiveConversionMode = 0;
  }
  void TearDown() override {
    feeds.Join();
    JobList.RemoveAll();
    SourceInfoList.RemoveAll();
  }

  // A job as adding a file leaves it; graph-mode jobs target the general encoder.
  CONVERT_PARAM& AddJob(const std::string& name, int mode, bool ticked = true, double seconds = 10) {
    CONVERT_PARAM job;
    job.sourcePath = "/media/" + name;
    // The base name is the source name up to its first dot: "clip.mkv" becomes "clip" and the
    // output "clip.mp4".
    job.outputBaseName = name.substr(0, name.find('.'));
    job.outputPath = job.outputBaseName + ".mp4";
    job.container = "mp4";
    job.videoCodec = "libx264";
    job.audioCodec = "libfaac";
    job.trimEnd = seconds;
    job.conversionMode = mode;
    MEDIAFILEINFO info;
    info.width = 640;
    info.height = 480;
    // The source info's duration is the range end cut to whole seconds; each job also gets its own
    // SourceInfoList entry and tick box, in row order.
    info.durationSeconds = static_cast<int64_t>(seconds);
    SourceInfoList.Append(info);
    jobList.checked.push_back(ticked);
    // Returns a reference into the job list, so tests change trim, category or status after adding
    // a job and before starting.
    return GetJobAt(JobList.Append(job));
  }

  void StartQueue() {
    // Index -1 so CJ_START begins from the first row.
    CurrentJobIndex = -1;
    // Send runs the start at once; in-process jobs run to their end inside it, and Drain then runs
    // what the start posted.
    dialog.Send(WM_CONVERT_JOB, CJ_START, 0);
    Drain();
  }
  // Lets every posted continuation run.
  void Drain() {
    // Pumps a fixed twenty rounds, so continuations that post further continuations also run.
    for (int i = 0; i < 20; ++i) win::MessageLoop::ForCurrentThread().PumpWaiting();
  }
  int Count(const std::string& event) const { return static_cast<int>(std::count(log.begin(), log.end(), event)); }
  std::string Status(int row) const { return jobList.Status(row); }
  std::string Output(int row) const { return jobList.Output(row); }

  TempFolder config;
  TempFolder output;
  EventLog log;
  FakeJobList jobList;
  FakeQueueControls controls;
  FakePrompts prompts;
  FakeGraph graph;
  FakeFeeds feeds;
  FakeWriters writers;
  FakeFrontEnd frontEnd;
  CIpodEncoder encoder;
  TestDialog dialog;
  ConvertJobHandler handler;
};

// The log entry FakePrompts makes for the completion message box.
const std::string kFinishBox = std::string("box Information: ") + kFinishConversionText;

TEST_F(ConvertJobHandlerTest, UntickedJobsAreSkippedAndTheQueueEndsWithTheCompletionMessage) {
  AddJob("a.avi", kConversionInProcess, false);
  AddJob("b.avi", kConversionInProcess, false);
  controls.shutDownChecked = true;  // no job was made current: no countdown
  StartQueue();
  EXPECT_FALSE(Contains(log, "ffmpeg run"));
  EXPECT_EQ(Count(kFinishBox), 1);
  EXPECT_FALSE(Contains(log, "shut-down dialog"));
  EXPECT_FALSE(handler.IsConverting());
  // Unticked rows are passed over, no run starts and no shut-down dialog appears although its box
  // was ticked; the row's rowTicked stays 0.
  EXPECT_EQ(GetJobAt(0).rowTicked, 0);
}

TEST_F(ConvertJobHandlerTest, AnEmptyRangeAndAFinishedJobArePassedOver) {
  // A zero-length range and a job already at status 1 are both skipped, so only real.avi runs.
  AddJob("empty.avi", kConversionInProcess, true, 0);
  AddJob("done.avi", kConversionInProcess).status = 1;
  AddJob("real.avi", kConversionInProcess);
  StartQueue();
  EXPECT_EQ(Count("ffmpeg run"), 1);
  EXPECT_NE(std::find(frontEnd.arguments.begin(), frontEnd.arguments.end(), "/media/real.avi"),
            frontEnd.arguments.end());
  EXPECT_EQ(Count(kFinishBox), 1);
}

TEST_F(ConvertJobHandlerTest, AGraphJobShowsItsCommandThenRunsTheGeneralEncoderToTheEnd) {
  CONVERT_PARAM& job = AddJob("clip.mkv", kConversionGraph);
  job.trimStart = 2;
  job.trimEnd = 7.5;
  StartQueue();

  ASSERT_TRUE(handler.IsJobRunning());
  EXPECT_TRUE(controls.converting);
  // Trim 2 s to 7.5 s becomes 20000000 and 75000000.
  EXPECT_EQ(graph.runStart, 20000000);
  EXPECT_EQ(graph.runStop, 75000000);
  // The user sees the command before the encoder starts.
  EXPECT_LT(IndexOf(log, "system box"), IndexOf(log, "sarvex start 4:3"));
  // The command shown names sarvex as its input.
  EXPECT_NE(prompts.lastSystemText.find("-i sarvex"), std::string::npos);
  ASSERT_FALSE(writers.startArguments.empty());
  // The writer gets the job's output path as its last argument.
  EXPECT_EQ(writers.startArguments.back(), GetJobAt(0).outputPath);
  // Exactly one feed thread, for the general writer.
  EXPECT_EQ(feeds.started, std::vector<JobWriter>{JobWriter::kGeneral});

  feeds.FinishJob(dialog);
  Drain();
  EXPECT_FALSE(handler.IsJobRunning());
  EXPECT_EQ(GetJobAt(0).status, 1);
  // At the end the graph stops before the writer closes.
  EXPECT_LT(IndexOf(log, "graph stop"), IndexOf(log, "sarvex stop"));
  EXPECT_EQ(Output(0), "clip.mp4");
  EXPECT_EQ(Count(kFinishBox), 1);
  EXPECT_FALSE(controls.converting);
}

TEST_F(ConvertJobHandlerTest, TheTargetChoosesTheWriterThatIsClosedAtTheEnd) {
  struct Case {
    int category;
    const char* videoCodec;
    const char* audioCodec;
    JobWriter writer;
    const char* closeEvent;
  };
  // Category 11 picks RealMedia; WMV or WMA codecs under categories 6 and 8, in either letter
  // case, pick ASF; libx264 with libfaac picks the general writer, the only one that logs a
  // "sarvex start".
  const Case cases[] = {
      {11, "", "", JobWriter::kRealMedia, "morvane 3"},
      {6, "WMV3", "wmav2", JobWriter::kAsf, "quendle 3"},
      {8, "wmv2", "WMAV3", JobWriter::kAsf, "quendle 3"},
      {0, "libx264", "libfaac", JobWriter::kGeneral, "sarvex stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeEvent);
    // SetUp clears the shared state between cases; the fixture's own log and fake lists are
    // cleared by hand below.
    SetUp();
    log.clear();
    feeds.started.clear();
    jobList.checked.clear();
    CONVERT_PARAM& job = AddJob("clip.mkv", kConversionGraph);
    job.category = c.category;
    job.videoCodec = c.videoCodec;
    job.audioCodec = c.audioCodec;
    StartQueue();
    ASSERT_EQ(feeds.started, std::vector<JobWriter>{c.writer});
    EXPECT_EQ(Contains(log, "sarvex start 4:3"), c.writer == JobWriter::kGeneral);
    feeds.FinishJob(dialog);
    Drain();
    EXPECT_EQ(Count(c.closeEvent), 1);
  }
}

TEST_F(ConvertJobHandlerTest, StopDuringAGraphJobEndsTheQueueWithoutTheCompletionMessage) {
  AddJob("a.mkv", kConversionGraph);
  AddJob("b.mkv", kConversionGraph);
  StartQueue();
  ASSERT_TRUE(handler.IsJobRunning());

  // The Stop command: flag, then end the running job. The feed thread only
  // lets go once the job's end raises the stop flag.
  UserStopFlag = 1;
  handler.EndCurrentJob();
  Drain();
  // The stopped job still ends at status 1 with its output shown, but b.mkv is never opened and no
  // completion box appears.
  EXPECT_EQ(GetJobAt(0).status, 1);
  EXPECT_EQ(Output(0), "a.mp4");
  EXPECT_FALSE(handler.IsConverting());
  EXPECT_FALSE(controls.converting);
  EXPECT_EQ(Count("open /media/b.mkv"), 0);
  EXPECT_EQ(Count(kFinishBox), 0);
  EXPECT_EQ(Count("sarvex stop"), 1);
}

TEST_F(ConvertJobHandlerTest, AnInProcessJobRunsItsVectorAndIsMarkedComplete) {
  CONVERT_PARAM& job = AddJob("movie.avi", kConversionInProcess);
  job.trimStart = 10.5;
  job.trimEnd = 70;
  StartQueue();
  ASSERT_EQ(Count("ffmpeg run"), 1);
  const std::vector<std::string>& a = frontEnd.arguments;
  auto after = [&](const std::string& option) {
    auto it = std::find(a.begin(), a.end(), option);
    return it == a.end() || it + 1 == a.end() ? std::string() : *(it + 1);
  };
  EXPECT_EQ(after("-i"), "/media/movie.avi");
  // -ss is the trim start with two decimals and -t the length, 70 - 10.5 = 59.50.
  EXPECT_EQ(after("-ss"), "10.50");
  EXPECT_EQ(after("-t"), "59.50");
  EXPECT_EQ(a.back(), GetJobAt(0).outputPath);
  EXPECT_EQ(Status(0), kCompleteText);
  EXPECT_EQ(GetJobAt(0).status, 1);
  EXPECT_EQ(Count(kFinishBox), 1);
}

TEST_F(ConvertJobHandlerTest, AnInProcessRunThatWroteNothingIsRetriedOnceInGraphModeUnlessMovOrSwf) {
  struct Case {
    const char* source;
    bool retried;
  };
  // A run that wrote 0 KB is retried once by opening its source as a graph, except for the .MOV
  // and .swf sources.
  for (const Case& c : {Case{"clip.avi", true}, Case{"clip.MOV", false}, Case{"anim.swf", false}}) {
    SCOPED_TRACE(c.source);
    SetUp();
    log.clear();
    jobList.checked.clear();
    // The fake list's cells keep row text from the previous case, so they are cleared too.
    jobList.cells.clear();
    frontEnd.writtenKilobytes = 0;
    AddJob(c.source, kConversionInProcess);
    StartQueue();
    EXPECT_EQ(Count("ffmpeg run"), 1);
    EXPECT_EQ(Count(std::string("open /media/") + c.source), c.retried ? 1 : 0);
    if (c.retried) {
      // The retry turns the job into a graph job, which then ends like one, through FinishJob and
      // a drain.
      EXPECT_EQ(GetJobAt(0).conversionMode, kConversionGraph);
      feeds.FinishJob(dialog);
      Drain();
    } else {
      // Nothing was written: the row must not claim success.
      EXPECT_EQ(Status(0), kFailedText);
    }
    EXPECT_EQ(GetJobAt(0).status, 1);
    EXPECT_EQ(Count(kFinishBox), 1);
  }
}

TEST_F(ConvertJobHandlerTest, ARunThatFailedAfterWritingIsNotCalledComplete) {
  // The front end gave up half way (a broken source, a full disk): some
  // output exists, so it is not retried, but it is no success either.
  frontEnd.writtenKilobytes = 50;
  // Wrote 50 KB but answered 1: no graph retry, and the row is marked failed.
  frontEnd.result = 1;
  AddJob("broken.avi", kConversionInProcess);
  StartQueue();
  EXPECT_EQ(Count("open /media/broken.avi"), 0);
  EXPECT_EQ(Status(0), kFailedText);
  EXPECT_EQ(GetJobAt(0).status, 1);
  EXPECT_EQ(Count(kFinishBox), 1);
}

TEST_F(ConvertJobHandlerTest, StopDuringAnInProcessRunIsHandledInsideTheRunAndNotRetried) {
  AddJob("a.avi", kConversionInProcess);
  AddJob("b.avi", kConversionInProcess);
  frontEnd.writtenKilobytes = 0;
  // The stop happens inside Run; EndCurrentJob is expected to raise FfmpegStopSignal, which makes
  // the fake Run answer 255.
  frontEnd.duringRun = [&] {
    // The Stop button's message arrives while the front end pumps.
    dialog.Post(win::kUserMessage + 1, 0, 0);
    UserStopFlag = 1;
    handler.EndCurrentJob();
  };
  StartQueue();
  EXPECT_EQ(FfmpegStopSignal, 1);
  EXPECT_EQ(Count("ffmpeg run"), 1);
  // Although nothing was written, a stopped run is not retried in graph mode.
  EXPECT_EQ(Count("open /media/a.avi"), 0);
  EXPECT_EQ(Status(0), kStoppedText);
  EXPECT_FALSE(handler.IsConverting());
  EXPECT_EQ(Count(kFinishBox), 0);
}

TEST_F(ConvertJobHandlerTest, TheEndOfTheQueueOffersThePowerOffWhenAsked) {
  // With the shut-down box ticked the dialog replaces the completion box; answer 1 leads to power
  // off, answer 0 does not.
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    SetUp();
    log.clear();
    jobList.checked.clear();
    AddJob("a.avi", kConversionInProcess);
    controls.shutDownChecked = true;
    prompts.shutDownAnswer = answer;
    StartQueue();
    EXPECT_EQ(Count("shut-down dialog"), 1);
    EXPECT_EQ(Count("power off"), answer == 1 ? 1 : 0);
    EXPECT_EQ(Count(kFinishBox), 0);
  }
}

TEST_F(ConvertJobHandlerTest, ProgressIsShownOnlyForARunningJobAndClampedToOnePercent) {
  AddJob("clip.mkv", kConversionGraph);
  // No job runs yet, so progress is ignored and progressShownRow stays -1.
  dialog.Send(WM_CONVERT_JOB, CJ_PROGRESS, 50);  // nothing runs yet
  EXPECT_EQ(jobList.progressShownRow, -1);

  StartQueue();
  // Expected: 0 is raised to 1, 40 is shown, 101 and -5 are dropped, leaving {1, 40}.
  for (int percent : {0, 40, 101, -5}) dialog.Send(WM_CONVERT_JOB, CJ_PROGRESS, percent);
  EXPECT_EQ(jobList.progressShownRow, 0);
  EXPECT_EQ(jobList.progressValues, (std::vector<int>{1, 40}));

  // Once the feed thread is done, late progress is ignored.
  FeedDoneFlag = 1;
  dialog.Send(WM_CONVERT_JOB, CJ_PROGRESS, 70);
  EXPECT_EQ(jobList.progressValues.size(), 2u);
  feeds.FinishJob(dialog);
  Drain();
}

TEST_F(ConvertJobHandlerTest, ASourceThatCannotBeOpenedIsReportedAndTheQueueGoesOn) {
  // The open fails: its message goes into an error box, the row is marked failed and done, and the
  // in-process job after it still runs.
  graph.openSucceeds = false;
  AddJob("broken.mkv", kConversionGraph);
  AddJob("next.avi", kConversionInProcess);
  StartQueue();
  EXPECT_TRUE(Contains(log, "box Error: Cannot render /media/broken.mkv"));
  EXPECT_EQ(Status(0), kFailedText);
  EXPECT_EQ(GetJobAt(0).status, 1);
  EXPECT_EQ(Count("ffmpeg run"), 1);
  EXPECT_EQ(Count(kFinishBox), 1);
}

TEST_F(ConvertJobHandlerTest, ProfileChangeAppliesTheProfileRenamesOutputsAndStoresTheChoice) {
  AddJob("one.avi", kConversionInProcess);
  AddJob("two.avi", kConversionInProcess);
  // Row 1 is current with category 3 and profile 0; CJ_PROFILE is expected to apply the profile to
  // it, rename every row's output, tell the panel once with (1, 0), refresh the combo once and
  // store the choice.
  CurrentJobIndex = 1;
  CurrentCategory = 3;  // psp
  CurrentProfileIndex = 0;
  GetJobAt(1).category = 3;
  controls.panelVisible = true;
  dialog.Send(WM_CONVERT_JOB, CJ_PROFILE, 0);

  ASSERT_FALSE(ProfileNameList.empty());
  EXPECT_EQ(controls.pickerTooltip, ProfileNameList[0]);
  EXPECT_EQ(GetJobAt(1).container, CurrentJob.container);
  // A psp container gives the extension MP4; any other container is used as is.
  const std::string extension = CurrentJob.container == "psp" ? "MP4" : CurrentJob.container;
  EXPECT_EQ(Output(0), "one." + extension);
  EXPECT_EQ(GetJobAt(1).outputPath, "two." + extension);
  EXPECT_EQ(controls.panelMessages, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(controls.comboUpdates, 1);
  std::string stored;
  // Both parts of the choice are stored as text under SettingsKeyPath.
  ASSERT_TRUE(win::ReadRegistryString(SettingsKeyPath, "CurrentFormat", stored));
  EXPECT_EQ(stored, "3");
  ASSERT_TRUE(win::ReadRegistryString(SettingsKeyPath, "CurrentProfile", stored));
  EXPECT_EQ(stored, "0");

  dialog.Send(WM_CONVERT_JOB, CJ_UNCHECK, 0);
  EXPECT_TRUE(controls.pickerUnchecked);
}

TEST_F(ConvertJobHandlerTest, LongProfileNamesAreShortenedOnThePickerButton) {
  TempFolder profiles;
  // A 58-character name is expected on the picker whole, while a 59-character one is cut to its
  // first 55 characters plus "...", with the full name kept in the tooltip.
  const std::string exact(58, 'n');
  const std::string longer = std::string(55, 'm') + "xyzw";
  profiles.Write("format.xml",
                 "<xml><datalist><ipod><profile name=\"" + exact + "\" datalist=\"d\" format=\"mp4\"/>"
                 "<profile name=\"" + longer + "\" datalist=\"d\" format=\"mp4\"/></ipod></datalist></xml>");
  profiles.Write("profile.xml",
                 "<xml><datalist><d><acodec default=\"0\">AAC</acodec><abitrate default=\"0\">128</abitrate>"
                 "<asample default=\"0\">44100</asample><avolume default=\"0\">100</avolume></d></datalist></xml>");
  // Profiles are read from this folder until the last line of the test sets it back.
  SetProfileFolder(profiles.Path().string() + "/");
  CurrentCategory = 0;
  CurrentProfileIndex = 0;
  dialog.Send(WM_CONVERT_JOB, CJ_PROFILE, 0);
  EXPECT_EQ(controls.pickerText, exact);
  CurrentProfileIndex = 1;
  dialog.Send(WM_CONVERT_JOB, CJ_PROFILE, 1);
  EXPECT_EQ(controls.pickerText, std::string(55, 'm') + "...");
  EXPECT_EQ(controls.pickerTooltip, longer);
  SetProfileFolder("");
}

// While a job runs, a profile change is expected to leave that job's output and codec alone and
// not refresh the combo.
TEST_F(ConvertJobHandlerTest, ProfileChangeWhileConvertingLeavesTheRunningJobAndTheOutputsAlone) {
  AddJob("clip.mkv", kConversionGraph);
  StartQueue();
  ASSERT_TRUE(handler.IsJobRunning());
  const std::string runningOutput = GetJobAt(0).outputPath;
  CurrentCategory = 12;
  dialog.Send(WM_CONVERT_JOB, CJ_PROFILE, 0);
  EXPECT_EQ(GetJobAt(0).outputPath, runningOutput);
  EXPECT_EQ(GetJobAt(0).videoCodec, "libx264");
  EXPECT_EQ(controls.comboUpdates, 0);
  feeds.FinishJob(dialog);
  Drain();
}

// ---- how failures reach the user ----------------------------------------------------

bool FileExists(const std::string& path) {
  // The error_code overload answers false instead of throwing when the path cannot be checked.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

TEST_F(ConvertJobHandlerTest, AFailedInProcessRunShowsItsReasonAndLeavesNoPartialOutput) {
  AddJob("movie.avi", kConversionInProcess);
  frontEnd.result = 1;
  frontEnd.writtenKilobytes = 40;  // wrote, so it is not retried in graph mode
  frontEnd.failure = "cannot write 'movie.mp4': No space left on device";
  // The real front end removes what it wrote; the queue does not rely on it.
  frontEnd.duringRun = [&] { std::ofstream(GetJobAt(0).outputPath) << "half a file"; };
  StartQueue();
  EXPECT_EQ(Status(0), kFailedText);
  EXPECT_TRUE(Contains(log, "box Error: cannot write 'movie.mp4': No space left on device")) << log.size();
  // The file written during the run is gone after the failure, and the error box shows the reason
  // the front end gave.
  EXPECT_FALSE(FileExists(GetJobAt(0).outputPath));
  EXPECT_EQ(Count(kFinishBox), 1);
}

TEST_F(ConvertJobHandlerTest, AnInProcessRunThatStoppedWellShortOfTheJobsRangeFails) {
  struct Case {
    double reached;
    const char* status;
  };
  // Over a 60 s range, a run that reached 20 s fails with a message naming both numbers and loses
  // its output, while 58.5 s and 61 s count as complete and keep the file.
  for (const Case& c : {Case{20, kFailedText}, Case{58.5, kCompleteText}, Case{61, kCompleteText}}) {
    SCOPED_TRACE(c.reached);
    SetUp();
    log.clear();
    jobList.checked.clear();
    AddJob("cut.avi", kConversionInProcess, true, 60);
    frontEnd.reached = c.reached;
    frontEnd.duringRun = [&] { std::ofstream(GetJobAt(0).outputPath) << "the first third"; };
    StartQueue();
    EXPECT_EQ(Status(0), c.status);
    const bool failed = std::string(c.status) == kFailedText;
    EXPECT_EQ(Contains(log, "box Error: /media/cut.avi: The source stopped at 20 s of 60 s."), failed);
    EXPECT_EQ(FileExists(GetJobAt(0).outputPath), !failed);
  }
}

TEST_F(ConvertJobHandlerTest, AStoppedInProcessRunKeepsItsOutput) {
  AddJob("a.avi", kConversionInProcess);
  frontEnd.duringRun = [&] {
    std::ofstream(GetJobAt(0).outputPath) << "finished up to the stop";
    UserStopFlag = 1;
    handler.EndCurrentJob();
  };
  StartQueue();
  EXPECT_EQ(Status(0), kStoppedText);
  EXPECT_TRUE(FileExists(GetJobAt(0).outputPath));
  // rfind(..., 0) checks only whether an event starts with "box Error".
  for (const std::string& event : log) EXPECT_EQ(event.rfind("box Error", 0), std::string::npos) << event;
}

bool IsEmptyFile(const std::string& path) {
  std::error_code error;
  // True only for an existing regular file of size 0 with no error from either call.
  return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0 && !error;
}

// A job holds its output name from its start: until its writer writes, the
// name is an empty file, so no other run can take it. A job that ends
// without writing leaves nothing under it; one that wrote keeps its file;
// the graph-mode retry of an in-process run that wrote nothing takes the
// same name again.
TEST_F(ConvertJobHandlerTest, AJobHoldsItsNameFromItsStartAndLeavesNoEmptyFile) {
  enum class End { kStop, kNothingWritten, kWritten };
  struct Case {
    const char* name;
    const char* source;
    int mode;
    End end;
  };
  const Case cases[] = {
      {"in-process, stopped before writing", "a.avi", kConversionInProcess, End::kStop},
      {"in-process, wrote nothing: retried in graph mode", "a.avi", kConversionInProcess, End::kNothingWritten},
      {"in-process, wrote", "a.avi", kConversionInProcess, End::kWritten},
      {"graph, stopped before writing", "a.mkv", kConversionGraph, End::kStop},
      {"graph, ended without writing", "a.mkv", kConversionGraph, End::kNothingWritten},
      {"graph, wrote", "a.mkv", kConversionGraph, End::kWritten},
  };
  const std::string name = output.File("a.mp4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    log.clear();
    jobList.checked.clear();
    feeds.started.clear();
    frontEnd.result = 0;
    AddJob(c.source, c.mode);
    bool held = false;
    // Runs while the job is in progress: records whether the name is held as an empty file, then
    // writes to it, stops the job, or does nothing, by case.
    auto end = [&] {
      held = IsEmptyFile(name);
      if (c.end == End::kWritten) std::ofstream(name) << "pictures";
      if (c.end == End::kStop) {
        UserStopFlag = 1;
        handler.EndCurrentJob();
      }
    };
    if (c.mode == kConversionInProcess) {
      // In-process, 0 KB with result 1 is the nothing-written case that is retried in graph mode.
      frontEnd.writtenKilobytes = c.end == End::kWritten ? 100 : 0;
      if (c.end == End::kNothingWritten) frontEnd.result = 1;
      frontEnd.duringRun = end;
      StartQueue();
      EXPECT_EQ(GetJobAt(0).outputPath, name);
      if (c.end == End::kNothingWritten) {
        ASSERT_EQ(Count("open /media/a.avi"), 1) << "retried in graph mode";
        EXPECT_TRUE(IsEmptyFile(name)) << "the retry holds the same name";
        feeds.FinishJob(dialog);
        Drain();
      }
    } else {
      StartQueue();
      ASSERT_TRUE(handler.IsJobRunning());
      EXPECT_EQ(GetJobAt(0).outputPath, name);
      end();
      if (c.end != End::kStop) {
        // Graph jobs that were not stopped end as complete feeds before CJ_FINISH is posted.
        FeedJobOutcome = kFeedComplete;
        feeds.FinishJob(dialog);
      }
      Drain();
    }
    EXPECT_FALSE(handler.IsJobRunning());
    EXPECT_TRUE(held) << "the name was not held while the job ran";
    EXPECT_EQ(FileExists(name), c.end == End::kWritten);
    // No second name was taken, not even by the graph-mode retry.
    EXPECT_FALSE(FileExists(output.File("a_1.mp4")));
    std::error_code ignored;
    // Removes the file so the next case starts with the name free.
    std::filesystem::remove(name, ignored);
  }
}

TEST_F(ConvertJobHandlerTest, AGraphJobWhoseWriterCannotStartFailsWithoutFeeding) {
  AddJob("clip.mkv", kConversionGraph);
  writers.startMakesOutput = true;
  // The writer makes the file and then answers -1: no feed thread starts, no writer stop follows,
  // the half file is removed, the row fails and the queue still completes.
  writers.startResult = -1;
  StartQueue();
  EXPECT_FALSE(handler.IsJobRunning());
  EXPECT_TRUE(feeds.started.empty());
  EXPECT_EQ(Status(0), kFailedText);
  EXPECT_TRUE(Contains(log, "box Error: The sarvex writer could not open the output."));
  EXPECT_EQ(Count("sarvex stop"), 0);  // nothing was started
  EXPECT_FALSE(FileExists(GetJobAt(0).outputPath));
  EXPECT_EQ(GetJobAt(0).status, 1);
  EXPECT_EQ(Count(kFinishBox), 1);
}

TEST_F(ConvertJobHandlerTest, AGraphJobWhoseOutputCannotBeFinishedFails) {
  AddJob("clip.mkv", kConversionGraph);
  writers.startMakesOutput = true;
  // The writer starts but its stop answers -1, so the finished job fails and the file it made is
  // removed.
  writers.stopResult = -1;
  StartQueue();
  FeedJobOutcome = kFeedComplete;
  feeds.FinishJob(dialog);
  Drain();
  EXPECT_EQ(Status(0), kFailedText);
  EXPECT_TRUE(Contains(log, "box Error: The writer could not finish the output."));
  EXPECT_FALSE(FileExists(GetJobAt(0).outputPath));
}

TEST_F(ConvertJobHandlerTest, ARangeThatEndsWithTheSourceIsNotCutToWholeSeconds) {
  struct Case {
    const char* name;
    int mode;
    double trimStart, trimEnd, duration;
    int64_t graphStop;    // what the graph is run to
    const char* inProcessLength;  // the -t of the in-process run, "" for none
  };
  // Where the range ends at the source's duration, the graph runs to kRunToSourceEnd and the
  // in-process run gets no -t; cut before the end, the graph stops at 4 s (40000000) and
  // in-process gets -t 3.00 (4 - 1).
  const Case cases[] = {
      {"graph, whole source", kConversionGraph, 0, 5, 5, kRunToSourceEnd, ""},
      {"graph, from 2 s to the end", kConversionGraph, 2, 5, 5, kRunToSourceEnd, ""},
      {"graph, cut before the end", kConversionGraph, 0, 4, 5, 40000000, ""},
      {"in process, whole source", kConversionInProcess, 0, 5, 5, 0, ""},
      {"in process, cut before the end", kConversionInProcess, 1, 4, 5, 0, "3.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    log.clear();
    jobList.checked.clear();
    frontEnd.arguments.clear();
    graph.runStop = -1;
    CONVERT_PARAM& job = AddJob("clip.mkv", c.mode);
    job.trimStart = c.trimStart;
    job.trimEnd = c.trimEnd;
    job.duration = c.duration;
    StartQueue();
    if (c.mode == kConversionGraph) {
      EXPECT_EQ(graph.runStop, c.graphStop);
      FeedJobOutcome = kFeedComplete;
      feeds.FinishJob(dialog);
      Drain();
    } else {
      const std::vector<std::string>& a = frontEnd.arguments;
      auto it = std::find(a.begin(), a.end(), "-t");
      EXPECT_EQ(it == a.end() ? std::string() : *(it + 1), c.inProcessLength);
    }
  }
}

// The real rings and feed thread behind the queue, with a clock whose
// waits take no time: a source that gives no samples is given up at once.
TEST_F(ConvertJobHandlerTest, AGraphJobThatGetsNoSamplesReadsFailedWithTheReason) {
  FeedClock instant = FeedClock::Simulated();
  // The real pipeline, posting to the dialog and writing through the fake writers, with the
  // simulated clock.
  RingFeedPipeline rings(dialog.Handle(), writers, instant);
  // A second handler over the real pipeline; the dialog is switched to it and back to the
  // fixture's handler afterwards.
  ConvertJobHandler queue(dialog, ConvertDialogPorts{jobList, controls, prompts},
                          ConversionBackends{graph, rings, writers, encoder});
  dialog.handler = &queue;

  AddJob("silent.mkv", kConversionGraph);
  CurrentJobIndex = -1;
  dialog.Send(WM_CONVERT_JOB, CJ_START, 0);
  rings.Join();  // the feed thread gives up after its 60 (instant) seconds
  // Handles the finish the feed thread posted when it gave up.
  Drain();
  dialog.handler = &handler;

  EXPECT_FALSE(queue.IsJobRunning());
  EXPECT_EQ(Status(0), kFailedText);
  EXPECT_TRUE(Contains(log, "box Error: The source \"/media/silent.mkv\" gave no picture within 60 seconds."));
  // The writer that was started is still closed exactly once.
  EXPECT_EQ(Count("sarvex stop"), 1);
  EXPECT_EQ(Count(kFinishBox), 1);
}

// The real rings and feed thread behind the queue: a job stopped before its
// first sample has reached nothing, whatever the job before it reached.
TEST_F(ConvertJobHandlerTest, AJobStoppedBeforeItsFirstSampleHasReachedNothing) {
  RingFeedPipeline rings(dialog.Handle(), writers);
  ConvertJobHandler queue(dialog, ConvertDialogPorts{jobList, controls, prompts},
                          ConversionBackends{graph, rings, writers, encoder});
  dialog.handler = &queue;
  AddJob("long.mkv", kConversionGraph, true, 200);
  AddJob("next.mkv", kConversionGraph, true, 10);
  const auto stop = [&] {
    UserStopFlag = 1;
    queue.EndCurrentJob();
    Drain();
  };

  CurrentJobIndex = -1;
  dialog.Send(WM_CONVERT_JOB, CJ_START, 0);
  ASSERT_TRUE(queue.IsJobRunning());
  // The renderer hands the first job a picture that ends at 123 s.
  const SOURCE_VIDEO_FORMAT format = graph.GetVideoFormat();
  // A grey buffer of width * height * 3 / 2 bytes, 115200 for the 320x240 format.
  const std::vector<uint8_t> picture(static_cast<size_t>(format.width * format.height * 3 / 2), 0x80);
  // Times are in kUnitsPerSecond units, so the frame spans 122 s to 123 s.
  OnRendererVideoFrame(static_cast<int>(picture.size()), picture.data(), 122 * kUnitsPerSecond,
                       123 * kUnitsPerSecond);
  stop();
  // The stopped first job keeps 123, its frame's end, as its position.
  ASSERT_EQ(GetJobAt(0).position, 123);

  // Starts the queue again with 1 as its parameter; the checks below are on row 1.
  dialog.Send(WM_CONVERT_JOB, CJ_START, 1);
  ASSERT_TRUE(queue.IsJobRunning());
  // What a Stop that waits for the running job's progress reads.
  EXPECT_EQ(FeedJobPosition.load(), 0);
  stop();
  dialog.handler = &handler;

  EXPECT_FALSE(queue.IsJobRunning());
  // Row 1 reached 0 s, so all 10 s of its range remain.
  EXPECT_EQ(GetJobAt(1).position, 0);
  EXPECT_EQ(GetJobAt(1).remaining, 10);
}

}  // namespace
