// convert-job: runs real jobs through the converter's engine. Adds the given
// files for a category and profile, runs the queue on the headless message
// loop (message boxes take their default button) and prints one line per
// job. Without --window the engine runs behind the shared stand-ins of the
// main window's ports; with it, through the real main window on the headless
// display (convert_job_window.cpp), with pictures of it in --shots DIR.
//
//   convert-job [--mode graph|inprocess] [--window [--shots DIR]] --category N --profile K --out DIR FILE...
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/convert_job_window.h"
#include "bench/job_report.h"
#include "bench/run_folders.h"
#include "converter/product_constants.h"
#include "engine/conversion_backends.h"
#include "engine/convert_job_handler.h"
#include "engine/device_profiles.h"
#include "engine/ffmpeg_front_end.h"
#include "engine/inprocess_encoder.h"
#include "engine/job_list.h"
#include "engine/path_utils.h"
#include "engine/ring_feed_pipeline.h"
#include "engine/source_file_adder.h"
#include "graph/graph_session.h"
#include "platform/dshow/filter_kit.h"
#include "platform/outside/outside_libraries.h"
#include "platform/win/messages/message_loop.h"
#include "tests/support/dialog_port_fakes.h"

namespace {

using bench::Clock;

// The job list, timed: when each job was selected and ended, and its status.
class TimedJobList : public FakeJobList {
 public:
  std::map<int, bench::JobTimes> times;

  TimedJobList() { followsJobList = true; }
  void SetCellText(int row, int column, const std::string& text) override {
    FakeJobList::SetCellText(row, column, text);
    if (column == kStatusColumn) times[row].status = text;
    if (column == kOutputColumn && !times[row].end.time_since_epoch().count()) times[row].end = Clock::now();
  }
  void SelectJob(int index, int flag) override {
    FakeJobList::SelectJob(index, flag);
    times[index].start = Clock::now();
    times[index].end = {};
  }
  void ShowJobStatusReset(int first, int last) override {
    FakeJobList::ShowJobStatusReset(first, last);
    times[first].status = "-";
  }
};

// Messages go to standard error; the completion message ends the run.
class ConsolePrompts : public FakePrompts {
 public:
  bool queueEnded = false;
  int ShowMessageBox(const std::string& caption, bool owner, const std::string& text, unsigned style) override {
    if (text == kFinishConversionText) {
      queueEnded = true;
    } else {
      std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
    return FakePrompts::ShowMessageBox(caption, owner, text, style);
  }
};

// The main dialog's side of the engine, kept in memory and timed.
class ConsoleDialog : public win::Window, public MediaSessionHost {
 public:
  ConvertJobHandler* handler = nullptr;
  TimedJobList jobList;
  FakeQueueControls controls;
  ConsolePrompts prompts;

  win::LResult WindowProc(win::MessageId message, win::WParam w, win::LParam l) override {
    if (message == WM_CONVERT_JOB && handler) {
      if (w == CJ_PROGRESS && CurrentJobIndex >= 0) jobList.times[CurrentJobIndex].lastProgress = Clock::now();
      return handler->OnConvertJobMessage(w, l);
    }
    return 0;
  }

  // Media session: no picture control and no title bar here.
  OAHWND DialogWindow() const override { return static_cast<OAHWND>(Handle()); }
  OAHWND PictureWindow() const override { return 0; }
  void PostCommand(int) override {}
  void SetWindowTitle(const std::string&) override {}
};

int Usage() {
  std::fprintf(stderr,
               "usage: convert-job [--mode graph|inprocess] [--window [--shots DIR]] --category N --profile K --out DIR "
               "FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Each result line reaches a pipe as it is printed, whatever ends the run.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  InstallProductValues(ConverterProductValues());
  int forcedMode = 0;
  int category = -1;
  int profile = 0;
  std::string out;
  std::vector<std::string> files;
  bool window = false;
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--mode") {
      const char* v = value();
      if (!v) return Usage();
      forcedMode = std::strcmp(v, "graph") == 0 ? kConversionGraph
                   : std::strcmp(v, "inprocess") == 0 ? kConversionInProcess : -1;
      if (forcedMode < 0) return Usage();
    } else if (arg == "--category") {
      const char* v = value();
      if (!v) return Usage();
      category = std::atoi(v);
    } else if (arg == "--profile") {
      const char* v = value();
      if (!v) return Usage();
      profile = std::atoi(v);
    } else if (arg == "--window") {
      window = true;
    } else if (arg == "--shots") {
      const char* v = value();
      if (!v) return Usage();
      shots = v;
    } else if (arg == "--out") {
      const char* v = value();
      if (!v) return Usage();
      out = v;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(std::filesystem::absolute(arg).string());
    }
  }
  if (category < 0 || category >= kCategoryCount || out.empty() || files.empty()) return Usage();
  if (!shots.empty() && !window) return Usage();

  std::string outFolder, error;
  if (!bench::MakeOutputFolder(out, outFolder, error)) {
    std::fprintf(stderr, "convert-job: the output folder %s cannot be made: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::string shotsFolder;
  if (!shots.empty() && !bench::MakeOutputFolder(shots, shotsFolder, error)) {
    std::fprintf(stderr, "convert-job: the folder for the pictures %s cannot be made: %s\n", shots.c_str(),
                 error.c_str());
    return 1;
  }
  // Settings go to a private store, never the user's.
  const bench::PrivateSettingsFolder settings("convert-job");
  if (settings.Path().empty()) {
    std::perror("convert-job: temporary settings folder");
    return 1;
  }
  setenv("XDG_CONFIG_HOME", settings.Path().c_str(), 1);
  if (window) {
    return bench::RunConvertJobInWindow(
        bench::WindowJobRun{category, profile, forcedMode, outFolder, files, shotsFolder});
  }
  SavePathInUse = outFolder;

  ConsoleDialog dialog;
  RegisterMediaGraphClasses();
  GraphSession graph(dialog);
  outside::OutsideLibraries writers;
  RingFeedPipeline feeds(dialog.Handle(), writers);
  InProcessFrontEnd frontEnd;
  CIpodEncoder encoder;
  encoder.SetFrontEnd(&frontEnd);
  ConvertJobHandler handler(dialog, ConvertDialogPorts{dialog.jobList, dialog.controls, dialog.prompts},
                            ConversionBackends{graph, feeds, writers, encoder});
  dialog.handler = &handler;

  CurrentCategory = category;
  CurrentProfileIndex = profile;
  CurrentJob.category = category;
  dialog.Send(WM_CONVERT_JOB, CJ_PROFILE, 0);

  MEDIAFILEINFO probe;
  for (const std::string& file : files) {
    const int mode = forcedMode ? forcedMode : CheckConversionSupport(file, "");
    if (mode == kConversionRefused) {
      std::printf("%s\t-\tfailed: this source cannot be converted to the chosen target\n", file.c_str());
      continue;
    }
    CurrentJob.conversionMode = mode;
    if (!AddJobForFile(file, GetPathPart(kPathFileName, file) + "." + CurrentJob.container, probe, dialog.jobList,
                       dialog.prompts)) {
      std::printf("%s\t-\tfailed: %s\n", file.c_str(), bench::RefusedFileCause(file).c_str());
    }
  }
  if (JobList.IsEmpty()) return 1;
  ResetJobRunStatus(0, JobList.Size() - 1);

  dialog.Send(WM_CONVERT_JOB, CJ_START, 0);
  win::MessageLoop::ForCurrentThread().RunUntil([&] { return dialog.prompts.queueEnded; });

  const bool allWritten = bench::PrintJobLines(dialog.jobList.times);
  return allWritten ? 0 : 1;
}
