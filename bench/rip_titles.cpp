// rip-titles: the ripper's rip road without its window. Opens a DVD on the
// real DVD graph, lets the fast start build the title list and either lists
// it or rips titles through the same task messages the main window uses
// (the disc reopened between titles), printing one line per title. With
// --window the same runs through the ripper's real main window on the
// headless display (rip_titles_window.cpp), --shots writing its pictures.
// SIGTERM and SIGINT stop a running rip as the Stop button does (its file
// closed and kept), print the lines of the titles that ended and end the
// run with 128 plus the signal's number. A DVD error that comes while no
// title is ripped ends the run at once: nothing would go on after it.
//
//   rip-titles [--window [--shots DIR]] --list DVDPATH
//   rip-titles [--window [--shots DIR]] --category N --profile K --out DIR
//              [--title T [--audio I] [--from HH:MM:SS --to HH:MM:SS]]... DVDPATH
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "bench/rip_titles_options.h"
#include "bench/rip_titles_window.h"
#include "bench/run_folders.h"
#include "engine/product_values.h"
#include "platform/outside/outside_libraries.h"
#include "platform/outside/tolmire/tolmire.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "ripper/dvd_message_port.h"
#include "ripper/rip_dialog_logic.h"
#include "ripper/rip_formats.h"
#include "ripper/rip_task_window.h"
#include "ripper/rip_time.h"
#include "ripper/ripper_constants.h"
#include "ripper/termination_signals.h"
#include "ripper/tolmire_rip_services.h"
#include "tests/ripper/rip_port_fakes.h"
#include "tests/support/dialog_port_fakes.h"

namespace {

using Clock = std::chrono::steady_clock;

// The title list, timed: a row's time runs from its disc being reopened
// for it ("Loading...") to its end.
class TimedTitleList : public FakeTitleList {
 public:
  std::map<int, Clock::time_point> started, ended;
  void SetStatusText(int row, const std::string& text) override {
    FakeTitleList::SetStatusText(row, text);
    if (text == "Loading..." && !started.count(row)) started[row] = Clock::now();
    if (text == "Complete" || text == "Failed" || text == "Stopped") ended[row] = Clock::now();
  }
  double Seconds(int row) const {
    const auto s = started.find(row), e = ended.find(row);
    if (s == started.end() || e == ended.end()) return 0;
    return std::chrono::duration<double>(e->second - s->second).count();
  }
};

// Message boxes go to standard error and take their default answer.
class ConsolePrompts : public FakePrompts {
 public:
  int ShowMessageBox(const std::string& caption, bool owner, const std::string& text, unsigned style) override {
    if (text != "Finish 100% converting !") std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return FakePrompts::ShowMessageBox(caption, owner, text, style);
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: rip-titles [--window [--shots DIR]] --list DVDPATH\n"
               "       rip-titles [--window [--shots DIR]] --category N --profile K --out DIR\n"
               "                  [--title T [--audio I] [--from HH:MM:SS --to HH:MM:SS]]... DVDPATH\n");
  return 2;
}

}  // namespace

std::atomic<int> StopSignal{0};

int main(int argc, char** argv) {
  // First: before SDL puts in handlers of its own.
  TerminationSignals signals([](int number) { StopSignal.store(number); });
  // Each result line reaches a pipe as it is printed, whatever ends the run.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool list = false, windowForm = false;
  int category = -1, profile = 0;
  std::string out, dvdPath, shots;
  std::vector<TitleChoice> choices;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--list") {
      list = true;
    } else if (arg == "--window") {
      windowForm = true;
    } else if (arg == "--shots" && (v = value())) {
      shots = v;
    } else if (arg == "--category" && (v = value())) {
      category = std::atoi(v);
    } else if (arg == "--profile" && (v = value())) {
      profile = std::atoi(v);
    } else if (arg == "--out" && (v = value())) {
      out = v;
    } else if (arg == "--title" && (v = value())) {
      TitleChoice choice;
      choice.title = std::atoi(v);
      choices.push_back(choice);
    } else if ((arg == "--audio" || arg == "--from" || arg == "--to") && !choices.empty() && (v = value())) {
      if (arg == "--audio") choices.back().audio = std::atoi(v);
      if (arg == "--from") choices.back().from = v;
      if (arg == "--to") choices.back().to = v;
    } else if (arg.rfind("--", 0) != 0 && dvdPath.empty()) {
      dvdPath = arg;
    } else {
      return Usage();
    }
  }
  if (dvdPath.empty()) return Usage();
  if (!list && (!IsRipFormat(category) || out.empty())) return Usage();
  for (const TitleChoice& c : choices) {
    DVD_HMSF_TIMECODE t{};
    if (c.from.empty() != c.to.empty() || (!c.from.empty() && (!ParseTime(c.from, t) || !ParseTime(c.to, t))))
      return Usage();
  }
  if (!shots.empty() && !windowForm) return Usage();

  std::string outFolder, shotsFolder, error;
  if (!list && !bench::MakeOutputFolder(out, outFolder, error)) {
    std::fprintf(stderr, "rip-titles: the output folder %s cannot be made: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  if (!shots.empty() && !bench::MakeOutputFolder(shots, shotsFolder, error)) {
    std::fprintf(stderr, "rip-titles: the folder for the pictures %s cannot be made: %s\n", shots.c_str(),
                 error.c_str());
    return 1;
  }
  std::error_code pathError;
  const std::string disc = std::filesystem::absolute(dvdPath, pathError).string();

  // The encoders' own chatter would drown the result lines.
  av_log_set_level(AV_LOG_ERROR);
  // Settings go to a private store, never the user's.
  const bench::PrivateSettingsFolder config("rip-titles");
  if (config.Path().empty()) {
    std::perror("rip-titles: temporary settings folder");
    return 1;
  }
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  InstallProductValues(RipperProductValues());
  win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());

  if (windowForm) {
    RipTitlesOptions options;
    options.list = list;
    options.category = category;
    options.profile = profile;
    options.out = outFolder;
    options.dvdPath = disc;
    options.choices = choices;
    options.shots = shotsFolder;
    options.stopSignal = &StopSignal;
    const int windowStatus = RunRipTitlesWindow(options);
    if (const int number = StopSignal.load()) return ExitStatusForSignal(number);
    return windowStatus;
  }

  RipSettings settings;
  settings.outPath = outFolder;
  settings.format = list ? 0 : category;
  settings.profile = profile;
  settings.noScreenSaver = false;

  outside::OutsideLibraries writers;
  ConsoleDvdMessages dvdMessages;
  TimedTitleList titles;
  FakeRipControls controls;
  ConsolePrompts prompts;
  RipTaskWindow window;
  int status = 0;
  {
    RipDialogLogic logic(window.Handle(), RipDialogPorts{titles, controls, prompts},
                         TolmireRipServices(writers, dvdMessages), settings);
    window.Attach(&logic);
    dvdMessages.ripping = [&] { return logic.Ripping(); };
    win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
    // Every wait also ends on a signal and on a DVD error nothing goes on after.
    const auto pumpUntil = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
      const auto over = [&] { return done() || StopSignal.load() != 0 || !dvdMessages.idleError.empty(); };
      const auto end = Clock::now() + limit;
      while (!over() && Clock::now() < end) {
        loop.PumpWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return done();
    };

    if (!logic.LoadDvdSource(disc)) {
      std::fprintf(stderr, "rip-titles: %s is no DVD this program can open\n", dvdPath.c_str());
      if (*DvdGraphRefusal()) std::fprintf(stderr, "rip-titles: %s\n", DvdGraphRefusal());
      status = 1;
    } else if (!pumpUntil([&] { return logic.ListBuilt() && logic.State().discReady.load() == 1; },
                          std::chrono::seconds(600))) {
      if (!dvdMessages.idleError.empty())
        std::fprintf(stderr, "rip-titles: the disc reported an error: %s\n", dvdMessages.idleError.c_str());
      else if (StopSignal.load() == 0)
        std::fprintf(stderr, "rip-titles: the disc's main title was not reached\n");
      status = 1;
    } else if (list) {
      for (int row = 0; row < logic.RowCount(); ++row) {
        const TitleRowRecord& r = logic.Row(row);
        std::printf("title %d  %s  chapters %d  aspect %d:%d  audio %s  %s\n", r.dvdTitle,
                    FormatHms(TimecodeSeconds(r.output.length)).c_str(), titles.rows[static_cast<std::size_t>(row)].text.chapters,
                    r.aspectX, r.aspectY, JoinNames(r.streams.audioNames).c_str(),
                    titles.IsRowChecked(row) ? "checked" : "unchecked");
      }
    } else {
      // The titles asked for, else the rows the list checked.
      std::vector<int> rows;
      for (const TitleChoice& c : choices) {
        int row = -1;
        for (int r = 0; r < logic.RowCount(); ++r)
          if (logic.Row(r).dvdTitle == c.title) row = r;
        if (row < 0) {
          std::printf("title %d  -  failed: the title is not listed  0.00\n", c.title);
          status = 1;
          continue;
        }
        if (c.audio >= 0 && !logic.SetRowAudio(row, c.audio)) {
          std::printf("title %d  -  failed: it has no sound track %d  0.00\n", c.title, c.audio);
          status = 1;
          continue;
        }
        if (!c.from.empty()) {
          DVD_HMSF_TIMECODE from{}, to{};
          ParseTime(c.from, from);
          ParseTime(c.to, to);
          logic.SetRowRange(row, from, to);
        }
        rows.push_back(row);
      }
      if (!choices.empty()) titles.CheckOnly(rows);
      bool any = false;
      for (int r = 0; r < titles.RowCount(); ++r) any = any || titles.IsRowChecked(r);
      if (any) {
        logic.OnStartRip();
        pumpUntil([&] { return !logic.QueueRunning(); }, std::chrono::hours(24));
        // A signal stops the rip as the Stop button does (its box says yes).
        if (StopSignal.load() != 0 && (logic.Ripping() || logic.QueueRunning())) logic.OnStopRip();
      }
      if (const int row = RowFailedWhileOpening(logic, dvdMessages); row >= 0) titles.SetStatusText(row, "Failed");
      if (!PrintRipResults(logic, dvdMessages, any, [&](int row) { return titles.Seconds(row); })) status = 1;
    }
    window.Attach(nullptr);
  }
  controls.ReleaseHost();
  if (const int number = StopSignal.load()) return ExitStatusForSignal(number);
  return status;
}
