#pragma once

// The main dialog's side of the converter's queue, kept in memory, with the
// real media session, rings, feed thread, writers and in-process encoder
// behind it: what a test needs to run jobs end to end without a window.
#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "engine/conversion_flags.h"
#include "engine/convert_job_handler.h"
#include "engine/device_profiles.h"
#include "engine/ffmpeg_front_end.h"
#include "engine/inprocess_encoder.h"
#include "engine/job_list.h"
#include "engine/profile_applier.h"
#include "engine/ring_feed_pipeline.h"
#include "engine/source_file_adder.h"
#include "graph/graph_session.h"
#include "platform/outside/outside_libraries.h"
#include "platform/win/messages/message_loop.h"
#include "tests/support/dialog_port_fakes.h"

// The prompts of the queue's window: the completion message ends a run.
class QueuePrompts : public FakePrompts {
 public:
  bool queueEnded = false;
  int ShowMessageBox(const std::string& caption, bool owner, const std::string& text, unsigned style) override {
    if (text == kFinishConversionText) queueEnded = true;
    return FakePrompts::ShowMessageBox(caption, owner, text, style);
  }
};

// The stall check compares the position every 20 wall-clock seconds; here
// every few seconds, so that a finished job ends soon after its source
// instead of 20 to 40 seconds later. What a job writes and how it is judged
// stay. Sanitized builds decode large pictures several times slower: a gap
// of a few seconds between two of them must not read as a stalled source.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::seconds kQuickStallPeriod{10};
#else
inline constexpr std::chrono::seconds kQuickStallPeriod{3};
#endif
inline FeedClock QuickStallClock() { return FeedClock::QuickStallCheck(kQuickStallPeriod); }

class QueueHarness : public win::Window, public MediaSessionHost {
 public:
  // clock: the feed threads' waits and wall clock (the stall check's seconds).
  explicit QueueHarness(FeedClock clock = QuickStallClock())
      : session(*this),
        feeds(Handle(), writers, std::move(clock)),
        handler(*this, ConvertDialogPorts{jobList, controls, prompts},
                ConversionBackends{session, feeds, writers, encoder}) {
    encoder.SetFrontEnd(&frontEnd);
    jobList.followsJobList = true;
  }

  // Picks the target profile for the jobs added next.
  void ChooseProfile(int category, int profile) {
    CurrentCategory = category;
    CurrentProfileIndex = profile;
    CurrentJob.category = category;
    Send(WM_CONVERT_JOB, CJ_PROFILE, 0);
  }

  bool AddGraphJob(const std::string& source, const std::string& outputName) {
    CurrentJob.conversionMode = kConversionGraph;
    MEDIAFILEINFO probe;
    return AddJobForFile(source, outputName + "." + CurrentJob.container, probe, jobList, prompts);
  }

  // Runs the queue from first until it ends or stop returns true (then the
  // running job is stopped as the Stop button does); false on a time-out.
  template <class StopWhen>
  bool RunQueue(int first, StopWhen stopWhen, int timeoutSeconds = 240) {
    prompts.queueEnded = false;
    started = false;
    UserStopFlag = 0;
    ResetJobRunStatus(first, JobList.Size() - 1);
    Post(WM_CONVERT_JOB, CJ_START, first);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
    // The loop sleeps until a message comes: wake it to look at the clock.
    std::atomic<bool> running{true};
    std::thread waker([&] {
      while (running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        loop.Wake();
      }
    });
    bool timedOut = false;
    loop.RunUntil([&] {
      if (stopWhen() && handler.IsJobRunning()) {
        UserStopFlag = 1;
        handler.EndCurrentJob();
      }
      // A stopped queue ends without the completion message.
      if (started && !handler.IsConverting()) return true;
      timedOut = std::chrono::steady_clock::now() > deadline;
      return prompts.queueEnded || timedOut;
    });
    running = false;
    waker.join();
    return !timedOut;
  }
  bool RunQueue(int first = 0) {
    return RunQueue(first, [] { return false; });
  }

  std::string Status(int row) const { return jobList.Status(row); }
  // The boxes shown other than the completion message: the errors.
  std::vector<std::string> Messages() const {
    std::vector<std::string> errors;
    for (const std::string& box : prompts.boxes) {
      if (!box.ends_with(std::string(": ") + kFinishConversionText)) errors.push_back(box);
    }
    return errors;
  }

  win::LResult WindowProc(win::MessageId message, win::WParam w, win::LParam l) override {
    if (message == WM_CONVERT_JOB) {
      if (w == CJ_START) started = true;
      return handler.OnConvertJobMessage(w, l);
    }
    return 0;
  }

  // Media session
  OAHWND DialogWindow() const override { return static_cast<OAHWND>(Handle()); }
  OAHWND PictureWindow() const override { return 0; }
  void PostCommand(int command) override { postedCommands.push_back(command); }
  void SetWindowTitle(const std::string& title) override { windowTitle = title; }

  FakeJobList jobList;
  FakeQueueControls controls;
  QueuePrompts prompts;
  GraphSession session;
  outside::OutsideLibraries writers;
  RingFeedPipeline feeds;
  InProcessFrontEnd frontEnd;
  CIpodEncoder encoder;
  ConvertJobHandler handler;

  bool started = false;
  std::vector<int> postedCommands;
  std::string windowTitle;
};
