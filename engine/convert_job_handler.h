#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/conversion_backends.h"
#include "engine/convert_dialog_ports.h"
#include "engine/convert_param.h"
#include "platform/win/windows/window.h"

class CIpodEncoder;
namespace outside {
class OutsideEncoders;
}

// The converter's job protocol: one private message to the main dialog,
// with a code in wParam and an argument in lParam.
inline constexpr win::MessageId WM_CONVERT_JOB = win::kUserMessage + 201;  // 1225

enum ConvertJobCode : int {
  CJ_START = 0,
  CJ_NEXT = 1,
  CJ_PROGRESS = 2,
  CJ_FINISH = 3,
  CJ_PROFILE = 4,
  CJ_UNCHECK = 5,
};

// Texts the queue shows.
inline constexpr const char* kFinishConversionText = "Finish converison!";
inline constexpr const char* kCompleteText = "Complete";
inline constexpr const char* kStoppedText = "Stopped";
inline constexpr const char* kFailedText = "Failed";
// Picker button texts longer than this are shortened.
inline constexpr size_t kPickerTextLimit = 58;

// What a job run needs beside the main dialog's controls.
struct ConversionBackends {
  ConversionGraph& graph;
  FeedPipeline& feeds;
  outside::OutsideEncoders& writers;
  CIpodEncoder& inProcessEncoder;
};

// Runs the batch: picks the next ticked job, starts it in graph or
// in-process mode, ends it, and goes on until the list is done. Lives on the
// UI thread with the main dialog, whose message handler hands every
// WM_CONVERT_JOB to OnConvertJobMessage.
class ConvertJobHandler {
 public:
  ConvertJobHandler(win::Window& dialog, ConvertDialogPorts ports, ConversionBackends backends);

  win::LResult OnConvertJobMessage(win::WParam code, win::LParam argument);
  void StartConversionJob(int index, int category);
  void EndCurrentJob();
  void UpdateJobProgressCell(int percent);

  bool IsConverting() const { return IsConverting_ != 0; }
  bool IsJobRunning() const { return IsJobRunning_ != 0; }

 private:
  void OnStart(int index);
  void EndQueue();
  void OnProfileChanged();
  void StartGraphJob();
  void StartInProcessJob();
  void EndGraphJob();
  // True when the in-process job is to run again in graph mode.
  bool RetryInGraphMode(int index);
  void FinishEndedJob(int index);
  // A job that could not start: tell the user, mark it given up, go on.
  void GiveUpJob(int index, const std::string& reason);
  // A job that ran and failed: its unfinished output is removed and the
  // user is told why. The row already reads "Failed".
  void ReportFailedJob(int index, const std::string& reason);
  // False when the writer could not finish the output.
  bool StopJobWriter();
  std::string InProcessOutcomeText(const CONVERT_PARAM& job) const;

  win::Window& dialog_;
  ConvertDialogPorts ports_;
  ConversionBackends backends_;
  JobWriter activeWriter_ = JobWriter::kGeneral;
  // Whether a feed thread was started for the running graph-mode job.
  bool feedStarted_ = false;
  bool writerStarted_ = false;
  // Why the running graph-mode job failed before its feed thread started.
  std::string failedStartText_;
  // Result of the last in-process run; 255 means it was stopped.
  static constexpr int kRunStopped = 255;
  int lastRunResult_ = 0;
  // Why the last in-process run fell short of its job's range ("" if not).
  std::string lastRunShortfall_;

  std::atomic<uint8_t> IsConverting_{0};
  std::atomic<uint8_t> IsJobRunning_{0};
};
