#pragma once

// The main dialog's side of the converter's queue, kept in memory, with the
// real media session, rings, feed thread, writers and in-process encoder
// behind it: what a test needs to run jobs end to end without a window.
#include <atomic>
#include <chrono>
#include <map>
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

class QueueHarness : public win::Window,
                     public JobListPort,
                     public QueueControlsPort,
                     public PromptsPort,
                     public MediaSessionHost {
 public:
  // clock: the feed threads' waits and wall clock (the stall check's seconds).
  explicit QueueHarness(FeedClock clock = FeedClock::System())
      : session(*this),
        feeds(Handle(), writers, std::move(clock)),
        handler(*this, ConvertDialogPorts{*this, *this, *this},
                ConversionBackends{session, feeds, writers, encoder}) {
    encoder.SetFrontEnd(&frontEnd);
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
    return AddJobForFile(source, outputName + "." + CurrentJob.container, probe, *this, *this);
  }

  // Runs the queue from first until it ends or stop returns true (then the
  // running job is stopped as the Stop button does); false on a time-out.
  template <class StopWhen>
  bool RunQueue(int first, StopWhen stopWhen, int timeoutSeconds = 240) {
    queueEnded = false;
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
      return queueEnded || timedOut;
    });
    running = false;
    waker.join();
    return !timedOut;
  }
  bool RunQueue(int first = 0) {
    return RunQueue(first, [] { return false; });
  }

  std::string Status(int row) const {
    auto it = statuses.find(row);
    return it == statuses.end() ? "" : it->second;
  }

  win::LResult WindowProc(win::MessageId message, win::WParam w, win::LParam l) override {
    if (message == WM_CONVERT_JOB) {
      if (w == CJ_START) started = true;
      return handler.OnConvertJobMessage(w, l);
    }
    return 0;
  }

  // Job list
  int RowCount() const override { return JobList.Size(); }
  int ColumnCount() const override { return 6; }
  bool IsRowChecked(int) const override { return true; }
  void SetCellText(int row, int column, const std::string& text) override {
    if (column == kStatusColumn) statuses[row] = text;
  }
  void SetJobRowText(int, const std::string&, const std::string&, int, int, const std::string&) override {}
  void SelectJob(int, int) override {}
  void RefreshJobList() override {}
  void ShowJobStatusReset(int first, int last) override {
    for (int row = first; row <= last; ++row) statuses[row] = "";
  }
  void ShowRowProgress(int) override {}
  void SetRowProgress(int) override {}
  void ClearCurrentRowProgress() override {}

  // Controls
  void ShowConverting(bool) override {}
  bool IsShutDownChecked() const override { return false; }
  void Repaint() override {}
  void RefreshSettingsPanel() override {}
  bool IsSettingsPanelVisible() const override { return false; }
  void SendSettingsPanel(int, int) override {}
  void SetPickerButton(const std::string&, const std::string&) override {}
  void UncheckPickerButton() override {}
  void UpdateQuickOptionCombos() override {}

  // Prompts: the default button; errors are kept for the test to read.
  int ShowMessageBox(const std::string& caption, bool, const std::string& text, unsigned style) override {
    if (text == kFinishConversionText) {
      queueEnded = true;
    } else {
      messages.push_back(caption + ": " + text);
    }
    return (style & 0x0F) == 4 ? 6 : 1;
  }
  void ShowSystemMessageBox(const std::string&, const std::string&) override {}
  int RunShutDownDialog() override { return 0; }
  void PowerOffComputer() override {}

  // Media session
  OAHWND DialogWindow() const override { return static_cast<OAHWND>(Handle()); }
  OAHWND PictureWindow() const override { return 0; }
  void PostCommand(int command) override { postedCommands.push_back(command); }
  void SetWindowTitle(const std::string& title) override { windowTitle = title; }

  static constexpr int kStatusColumn = 5;

  GraphSession session;
  outside::OutsideLibraries writers;
  RingFeedPipeline feeds;
  InProcessFrontEnd frontEnd;
  CIpodEncoder encoder;
  ConvertJobHandler handler;

  bool queueEnded = false;
  bool started = false;
  std::map<int, std::string> statuses;
  std::vector<std::string> messages;
  std::vector<int> postedCommands;
  std::string windowTitle;
};
