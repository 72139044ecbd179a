#include "bench/rip_titles_window.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <algorithm>
#include <thread>

#include "companions/message_box_dlg.h"
#include "platform/app/control_messages.h"
#include "platform/devices/optical_drive_list.h"
#include "platform/outside/outside_libraries.h"
#include "platform/outside/tolmire/tolmire.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/dvd_message_port.h"
#include "ripper/mirrendal_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"
#include "ripper/ripper_skin.h"
#include "ripper/tolmire_rip_services.h"

using namespace ripwindow;

namespace {

using Clock = std::chrono::steady_clock;

// The chooser answers with the disc the run was given.
class ScriptedChooser : public RipChoosers {
 public:
  std::string folder;
  std::optional<std::string> ChooseFolder(win::WindowHandle, const std::string&, const std::string&) override {
    return folder;
  }
};

// The rows' times, read from their status cells as the run is pumped: a
// row's time runs from its disc being reopened for it ("Loading...") to
// its end.
class RowClock {
 public:
  void Look(TitleListView& list) {
    for (int row = 0; row < list.RowCount(); ++row) {
      const std::string text = list.StatusText(row);
      if (text == "Loading..." && !started_.count(row)) started_[row] = Clock::now();
      if ((text == "Complete" || text == "Failed" || text == "Stopped") && !ended_.count(row)) ended_[row] = Clock::now();
    }
  }
  double Seconds(int row) const {
    const auto s = started_.find(row), e = ended_.find(row);
    if (s == started_.end() || e == ended_.end()) return 0;
    return std::chrono::duration<double>(e->second - s->second).count();
  }

 private:
  std::map<int, Clock::time_point> started_, ended_;
};

// Answers every skinned message box with its first button (OK, Yes),
// writing it to standard error; the queue's closing word is expected.
class ConsoleBoxAnswerer : public win::Window {
 public:
  ConsoleBoxAnswerer() {
    win::CreateParams params;
    params.className = "ConsoleBoxAnswerer";
    params.style = win::WS_POPUP;
    params.rect = win::Rect::FromSize(0, 0, 1, 1);
    Create(params);
    win::SetTimer(Handle(), 1, 20);
  }
  ~ConsoleBoxAnswerer() override {
    if (IsCreated()) win::DestroyWindow(Handle());
  }
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message != win::kTimerMessage) return Window::WindowProc(message, wParam, lParam);
    for (win::WindowHandle top : win::GetTopLevelWindows()) {
      auto* box = dynamic_cast<MessageBoxDlg*>(app::Wnd::FromHandle(top));
      if (!box || !win::IsWindowVisible(top)) continue;
      if (box->MessageText() != "Finish 100% converting !")
        std::fprintf(stderr, "[%s] %s\n", box->TitleText().c_str(), box->MessageText().c_str());
      // The click of its first button: OK, or Yes in a Yes/No box.
      win::SendMessage(top, win::WM_COMMAND, app::CommandParam(MessageBoxDlg::kFirstButtonId, app::BN_CLICKED),
                       static_cast<win::LParam>(box->Item(MessageBoxDlg::kFirstButtonId)));
      return 0;
    }
    return 0;
  }
};

void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }

// What ends every wait of the run early: a termination signal, or a DVD
// error nothing goes on after.
std::function<bool()> RunEnds = [] { return false; };

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!done() && !RunEnds() && Clock::now() < end) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

void ClickAt(win::Point at) {
  win::RouteMouseMove(at);
  win::RouteMouseButton(at, win::MouseButton::kLeft, true);
  win::RouteMouseButton(at, win::MouseButton::kLeft, false);
  Pump();
}

// A click in the middle of a control, as the user's.
void Click(CmirrendalDlg& window, int id) {
  const win::Rect r = win::GetWindowRect(window.Item(id));
  ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void Shoot(CmirrendalDlg& window, const std::string& folder, const char* name) {
  if (folder.empty()) return;
  Pump();
  std::error_code ignored;  // a folder that cannot be made fails the write below
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path file = std::filesystem::path(folder) / name;
  if (!win::CaptureWindow(window.Handle()).SavePng(file))
    std::fprintf(stderr, "rip-titles: %s could not be written\n", file.c_str());
}

int RowOfTitle(CmirrendalDlg& window, int title) {
  for (int row = 0; row < window.Logic().RowCount(); ++row)
    if (window.Logic().Row(row).dvdTitle == title) return row;
  return -1;
}

// Gives a row its check through its check box.
void CheckRow(CmirrendalDlg& window, int row, bool checked) {
  TitleListView& list = window.TitleList();
  if (list.IsRowChecked(row) == checked) return;
  const win::Rect box = list.CheckBoxRect(row);
  const win::Rect at = win::GetWindowRect(list.Handle());
  ClickAt({at.left + (box.left + box.right) / 2, at.top + (box.top + box.bottom) / 2});
}

// Sets a row's sound track and range through the list's controls: a click
// on the row, the audio combo, the six time edits. Where those controls do
// not yet pass a value on to the row, it is set on the row directly and
// said so.
bool ChooseStreamsAndRange(CmirrendalDlg& window, int row, const TitleChoice& choice) {
  RipDialogLogic& logic = window.Logic();
  TitleListView& list = window.TitleList();
  const win::Rect cell = list.GetSubItemRect(row, 1);
  const win::Rect at = win::GetWindowRect(list.Handle());
  ClickAt({at.left + (cell.left + cell.right) / 2, at.top + (cell.top + cell.bottom) / 2});
  bool direct = false;
  if (choice.audio >= 0) {
    if (choice.audio >= static_cast<int>(logic.Row(row).streams.audioNames.size())) return false;
    window.Combo(kAudioComboId).SelectAndNotify(choice.audio);
    Pump();
    if (logic.Row(row).streams.audioIndex != choice.audio) {
      direct = true;
      logic.SetRowAudio(row, choice.audio);
    }
  }
  if (!choice.from.empty()) {
    DVD_HMSF_TIMECODE from{}, to{};
    ParseTime(choice.from, from);
    ParseTime(choice.to, to);
    const int values[6] = {from.bHours, from.bMinutes, from.bSeconds, to.bHours, to.bMinutes, to.bSeconds};
    // The six fields filled, then one change of the last: typed one by one
    // they would pass through ranges the window warns about.
    for (int i = 0; i < 6; ++i) {
      char text[8];
      std::snprintf(text, sizeof text, "%02d", values[i]);
      window.SetEditText(kTimeEdits[i].id, text);
    }
    window.Send(win::WM_COMMAND, app::CommandParam(kEndSecondsId, app::EN_CHANGE),
                static_cast<win::LParam>(window.Item(kEndSecondsId)));
    Pump();
    const OUTPUT_TITLE& record = logic.Row(row).output;
    if (TimecodeSeconds(record.start) != TimecodeSeconds(from) || TimecodeSeconds(record.end) != TimecodeSeconds(to)) {
      direct = true;
      logic.SetRowRange(row, from, to);
    }
  }
  if (direct)
    std::fprintf(stderr, "rip-titles: title %d's choices were set on its row: the list's controls did not take them\n",
                 choice.title);
  return true;
}

}  // namespace

int RunRipTitlesWindow(const RipTitlesOptions& options) {
  win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>(win::Size{1280, 800}));
  // The disc is the one given: the machine's drives take no part.
  devices::SetOpticalDriveLister([] { return std::vector<devices::OpticalDrive>{}; });
  if (!ripper::LoadSkinResources())
    std::fprintf(stderr, "rip-titles: some of the skin's pictures are missing from %s\n",
                 ripper::RipperSkinFolder().c_str());
  int status = 0;
  {
    outside::OutsideLibraries writers;
    ConsoleDvdMessages dvdMessages;
    ScriptedChooser chooser;
    chooser.folder = options.dvdPath;
    CmirrendalDlg::StartUp startUp;
    startUp.rip.outPath = options.list ? std::string() : options.out + "/";
    startUp.rip.format = options.list ? 0 : options.category;
    startUp.rip.profile = options.profile;
    startUp.rip.noScreenSaver = false;
    startUp.title = "Velk DVD Ripper";
    CmirrendalDlg window(TolmireRipServices(writers, dvdMessages), startUp, &chooser);
    TitleListView& list = window.TitleList();
    RowClock clock;
    ConsoleBoxAnswerer boxes;
    if (!window.CreateModeless()) {
      std::fprintf(stderr, "rip-titles: the main window could not be made\n");
      return 1;
    }
    win::ShowWindow(window.Handle(), win::SW_SHOW);
    Pump();
    RipDialogLogic& logic = window.Logic();
    dvdMessages.ripping = [&] { return logic.Ripping(); };
    const auto signalled = [&] { return options.stopSignal && options.stopSignal->load() != 0; };
    RunEnds = [&] { return signalled() || !dvdMessages.idleError.empty(); };

    Click(window, kOpenSourceId);
    if (!logic.Core()) {
      std::fprintf(stderr, "rip-titles: %s is no DVD this program can open\n", options.dvdPath.c_str());
      if (*DvdGraphRefusal()) std::fprintf(stderr, "rip-titles: %s\n", DvdGraphRefusal());
      status = 1;
    } else if (!PumpUntil([&] { return logic.ListBuilt() && logic.State().discReady.load() == 1; },
                          std::chrono::seconds(600))) {
      if (!dvdMessages.idleError.empty())
        std::fprintf(stderr, "rip-titles: the disc reported an error: %s\n", dvdMessages.idleError.c_str());
      else if (!signalled())
        std::fprintf(stderr, "rip-titles: the disc's main title was not reached\n");
      status = 1;
    } else if (options.list) {
      Shoot(window, options.shots, "titles.png");
      for (int row = 0; row < logic.RowCount(); ++row) {
        const TitleRowRecord& r = logic.Row(row);
        std::printf("title %d  %s  chapters %s  aspect %d:%d  audio %s  %s\n", r.dvdTitle,
                    FormatHms(TimecodeSeconds(r.output.length)).c_str(), window.TitleList().GetItemText(row, 2).c_str(),
                    r.aspectX, r.aspectY, JoinNames(r.streams.audioNames).c_str(),
                    list.IsRowChecked(row) ? "checked" : "unchecked");
      }
      if (!options.shots.empty()) {
        // The current row played for a moment.
        Click(window, kPlayId);
        PumpUntil([&] { return logic.Core() && logic.Core()->State() == CDvdMpcCore::kStatePlaying &&
                               logic.ModeFlags() == DECODER_CONTROL::kModePlay; },
                  std::chrono::seconds(120));
        const auto until = Clock::now() + std::chrono::seconds(2);
        PumpUntil([&] { return Clock::now() >= until; }, std::chrono::seconds(3));
        Shoot(window, options.shots, "play.png");
        Click(window, kStopId);
        Shoot(window, options.shots, "done.png");
      }
    } else {
      Shoot(window, options.shots, "titles.png");
      std::vector<int> rows;
      for (const TitleChoice& c : options.choices) {
        const int row = RowOfTitle(window, c.title);
        if (row < 0) {
          std::printf("title %d  -  failed: the title is not listed  0.00\n", c.title);
          status = 1;
          continue;
        }
        if (!ChooseStreamsAndRange(window, row, c)) {
          std::printf("title %d  -  failed: it has no sound track %d  0.00\n", c.title, c.audio);
          status = 1;
          continue;
        }
        rows.push_back(row);
      }
      if (!options.choices.empty())
        for (int row = 0; row < list.RowCount(); ++row)
          CheckRow(window, row, std::find(rows.begin(), rows.end(), row) != rows.end());
      bool any = false;
      for (int row = 0; row < list.RowCount(); ++row) any = any || list.IsRowChecked(row);
      if (any) {
        Click(window, kStartRipId);
        bool shot = options.shots.empty();
        PumpUntil([&] {
          clock.Look(list);
          // The picture while the first title is ripped, a few seconds in.
          if (!shot && logic.Ripping() &&
              logic.State().ripPosition.load() >= logic.State().ripStart.load() + 2) {
            Shoot(window, options.shots, "play.png");
            shot = true;
          }
          return !logic.QueueRunning();
        }, std::chrono::hours(24));
        // A signal stops the rip with the Stop button; its question is answered Yes.
        if (signalled() && logic.Ripping()) {
          Click(window, kStopRipId);
          RunEnds = [] { return false; };
          PumpUntil([&] { return !logic.Ripping(); }, std::chrono::seconds(60));
        }
        clock.Look(list);
      }
      if (!PrintRipResults(logic, dvdMessages, any, [&](int row) { return clock.Seconds(row); })) status = 1;
      Shoot(window, options.shots, "done.png");
    }
    window.DestroyWindow();
    RunEnds = [] { return false; };
  }
  ripper::FreeSkinResources();
  devices::SetOpticalDriveLister(nullptr);
  win::SetDisplayBackend(nullptr);
  return status;
}
