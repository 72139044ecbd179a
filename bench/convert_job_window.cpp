/*
 * Drives the converter's real main window on the headless display the way a user would, and times
 * each job from the window's own hooks. ScriptedChoosers stands in for the file and folder dialogs
 * and answers with whatever the run loaded into it just before the matching click. TimedMainWindow
 * stamps times and records messages, then hands each call on to the window. RunConvertJobInWindow
 * sets the display, skin and globals, then goes in order: Browse, one Add per file, optional
 * pictures, Start, and a message loop that runs until the finish message.
 */
#include "bench/convert_job_window.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "bench/job_report.h"
#include "converter/cvantorel_dlg.h"
#include "companions/about_dlg.h"
#include "converter/converter_about_look.h"
#include "converter/main_window_layout.h"
#include "converter/product_constants.h"
#include "engine/convert_job_handler.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "converter/converter_skin.h"
#include "skin/skin_table.h"

namespace bench {
namespace {

// The choosers answer with what the run was given.
class ScriptedChoosers : public SourceChoosers {
 public:
  // Read at each Add click; the run sets it to a single file before each click.
  std::vector<std::string> files;
  std::string folder;
  std::vector<std::string> ChooseSourceFiles(win::WindowHandle, const std::vector<app::FileFilter>&) override {
    return files;
  }
  std::optional<std::string> ChooseFolder(win::WindowHandle, const std::string&) override { return folder; }
};

// The real main window, timed: a job starts when the queue selects it, makes
// progress when its bar moves, and ends when its output cell is written.
// Its messages go to standard error and take their default button.
class TimedMainWindow : public CvantorelDlg {
 public:
  using CvantorelDlg::CvantorelDlg;
  std::map<int, JobTimes> times;
  bool queueEnded = false;
  // Text of the most recent message box, cleared before each Add so that a refusal is matched to
  // that file alone.
  std::string lastMessage;

  // Stamps the start before the base call and clears end, so a reselected job is timed afresh and
  // its output cell can stamp a new end.
  void SelectJob(int index, int refresh) override {
    times[index].start = Clock::now();
    times[index].end = {};
    CvantorelDlg::SelectJob(index, refresh);
  }
  void SetCellText(int row, int column, const std::string& text) override {
    // Column 5's text becomes the status. Only the first write to column 4 after a selection
    // stamps the end, because end keeps a zero epoch count until then.
    if (column == 5) times[row].status = text;
    if (column == 4 && !times[row].end.time_since_epoch().count()) times[row].end = Clock::now();
    CvantorelDlg::SetCellText(row, column, text);
  }
  void ShowRowProgress(int row) override {
    times[row].lastProgress = Clock::now();
    CvantorelDlg::ShowRowProgress(row);
  }
  int ShowMessageBox(const std::string& caption, bool, const std::string& text, unsigned style) override {
    if (text == kFinishConversionText) {
      queueEnded = true;
    } else {
      lastMessage = text;
      std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
    // The low four bits of style choose the answer: style 0x24 masks to 4 and gets 6, while style
    // 0x30 masks to 0 and gets 1.
    return (style & 0x0F) == 4 ? 6 : 1;
  }
  void ShowSystemMessageBox(const std::string& text, const std::string& caption) override {
    lastMessage = text;
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  }
};

// Handles what is already queued, so a simulated click or a pending paint takes effect before the
// next step reads the window.
void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }

// A click in the middle of a control, as the mouse makes it.
void Click(win::WindowHandle control) {
  const win::Rect r = win::GetWindowRect(control);
  // Centre of the control's rectangle: left 100 and right 180 give x 140.
  const win::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Moves first, then presses and releases at the same point, so the control sees the pointer over
  // it before the button.
  win::RouteMouseMove(at);
  win::RouteMouseButton(at, win::MouseButton::kLeft, true);
  win::RouteMouseButton(at, win::MouseButton::kLeft, false);
  Pump();
}

bool Shoot(const TimedMainWindow& window, const std::string& folder, const char* name) {
  // An empty folder means no pictures were asked for, and that counts as success so callers can
  // chain the calls.
  if (folder.empty()) return true;
  Pump();
  std::error_code ignored;  // a folder that cannot be made fails the write below
  std::filesystem::create_directories(folder, ignored);
  const auto path = std::filesystem::path(folder) / name;
  if (win::CaptureWindow(window.Handle()).SavePng(path)) return true;
  std::fprintf(stderr, "convert-job: cannot write %s\n", path.string().c_str());
  return false;
}

// The windows as they stand on the screen, one picture: each drawn over
// the ones before it, the rest white.
bool ShootTogether(const std::vector<win::WindowHandle>& windows, const std::string& folder, const char* name) {
  if (folder.empty()) return true;
  Pump();
  // Starts from the first window's rectangle, so windows must not be empty; every caller passes
  // two.
  win::Rect all = win::GetWindowRect(windows.front());
  for (win::WindowHandle window : windows) {
    const win::Rect r = win::GetWindowRect(window);
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  // Union of the rectangles: main at 0,0-600,400 and picker at 580,50-800,300 give 800 by 400, and
  // the picker's pixel 0,0 lands at 580,50.
  win::Bitmap picture(all.Width(), all.Height());
  picture.Fill(win::RGB(255, 255, 255));
  for (win::WindowHandle window : windows) {
    const win::Rect r = win::GetWindowRect(window);
    const win::Bitmap part = win::CaptureWindow(window);
    for (int y = 0; y < part.Height(); ++y) {
      for (int x = 0; x < part.Width(); ++x) {
        // Fully transparent pixels leave whatever earlier windows or the white fill put there;
        // later windows in the list cover earlier ones.
        if (part.PixelAlpha(x, y) == 0) continue;
        picture.SetPixel(r.left - all.left + x, r.top - all.top + y, part.PixelColor(x, y));
      }
    }
  }
  std::error_code ignored;  // a folder that cannot be made fails the write below
  std::filesystem::create_directories(folder, ignored);
  const auto path = std::filesystem::path(folder) / name;
  if (picture.SavePng(path)) return true;
  std::fprintf(stderr, "convert-job: cannot write %s\n", path.string().c_str());
  return false;
}

// The companions as a user opens them: the picker from its button, the
// settings panel from its button, the About box from its button (shown
// without its modal loop, for the picture); each closed again.
bool ShootCompanions(TimedMainWindow& window, const std::string& folder) {
  if (folder.empty()) return true;
  bool ok = true;
  Click(window.Item(mainwindow::kPickerButtonId));
  if (CDlgMenu* picker = window.ProfilePicker(); picker && win::IsWindowVisible(picker->Handle())) {
    // The shot is evaluated before ok, so every picture is attempted even after an earlier one
    // fails.
    ok = ShootTogether({window.Handle(), picker->Handle()}, folder, "picker.png") && ok;
    // A second click on the same button closes the picker before the next companion opens.
    Click(window.Item(mainwindow::kPickerButtonId));
  } else {
    std::fprintf(stderr, "convert-job: the profile picker did not open: %s\n", window.PickerError().c_str());
    ok = false;
  }
  Click(window.Item(mainwindow::kSettingsId));
  if (window.IsSettingsPanelVisible()) {
    ok = ShootTogether({window.Handle(), window.SettingsPanel()->Handle()}, folder, "panel.png") && ok;
    Click(window.Item(mainwindow::kSettingsId));
  } else {
    std::fprintf(stderr, "convert-job: the settings panel did not open\n");
    ok = false;
  }
  bool about = false;
  CvantorelDlg::Companions companions;
  // The About button calls this hook in place of a modal box: it makes a modeless box, pictures it
  // with its owner and destroys it, all inside the click.
  companions.runAboutBox = [&](CvantorelDlg& owner) {
    CAboutDlg box(ConverterAboutLook(), AppTitle);
    if (!box.CreateModeless(owner.Handle())) return;
    win::ShowWindow(box.Handle(), win::SW_SHOW);
    about = ShootTogether({owner.Handle(), box.Handle()}, folder, "about.png");
    box.DestroyWindow();
  };
  window.SetCompanions(std::move(companions));
  Click(window.Item(mainwindow::kAboutId));
  // Cleared at once, so no later About click runs a hook that refers to this function's locals.
  window.SetCompanions({});
  if (!about) std::fprintf(stderr, "convert-job: the About box could not be pictured\n");
  return ok && about;
}

}  // namespace

int RunConvertJobInWindow(const WindowJobRun& run) {
  win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>(win::Size{1280, 800}));
  win::SetSkinFolder(VELK_SKIN_DIR);
  if (!skin::FillSkinTable(kConverterSkinNumbers, kConverterSkinColors)) std::fprintf(stderr, "convert-job: some skin pictures are missing\n");
  SavePathInUse = DefaultSavePath();
  ShutDownInUse = DefaultShutDown;
  VersionInUse = ProductVersion;
  CurrentCategory = run.category;
  CurrentProfileIndex = run.profile;
  CurrentJob.category = run.category;

  // The window lives in the inner block, so it is gone before the skin table and display are
  // released below.
  int result = 1;
  {
    ScriptedChoosers choosers;
    TimedMainWindow window(&choosers);
    if (!window.CreateModeless()) {
      std::fprintf(stderr, "convert-job: the main window could not be made\n");
      return 1;
    }
    win::ShowWindow(window.Handle(), win::SW_SHOW);
    // What the picker does when a target is chosen.
    window.Send(WM_CONVERT_JOB, CJ_PROFILE, 0);
    window.Send(WM_CONVERT_JOB, CJ_PROFILE, 1);

    choosers.folder = run.outputFolder;
    Click(window.Item(mainwindow::kBrowseId));
    for (const std::string& file : run.files) {
      // One file per Add click: a growing job list marks success, so each refusal is pinned to its
      // own file.
      const int before = JobList.Size();
      window.lastMessage.clear();
      choosers.files = {file};
      Click(window.Item(mainwindow::kAddId));
      if (JobList.Size() > before) continue;
      // A message that starts with "Don't support" is read as the target refusing the source; any
      // other failure is explained by probing the file.
      const bool refused = window.lastMessage.rfind("Don't support", 0) == 0;
      std::printf("%s\t-\tfailed: %s\n", file.c_str(),
                  refused ? "this source cannot be converted to the chosen target"
                          : RefusedFileCause(file).c_str());
    }
    if (JobList.IsEmpty()) return 1;
    // Overrides the mode of every added job afterwards; a forcedMode of 0 keeps what the window
    // chose.
    if (run.forcedMode)
      for (int i = 0; i < JobList.Size(); ++i) GetJobAt(i).conversionMode = run.forcedMode;

    // The placeholder pictures fade in over five seconds; the picture of the
    // window shows them whole.
    if (!run.shotsFolder.empty()) {
      // Six seconds, one past the fade, pumping every 20 ms so the fade keeps running; skipped
      // when no pictures are taken.
      const auto fadeEnd = Clock::now() + std::chrono::seconds(6);
      while (Clock::now() < fadeEnd) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    if (!Shoot(window, run.shotsFolder, "main.png")) return 1;
    if (!ShootCompanions(window, run.shotsFolder)) return 1;

    Click(window.Item(mainwindow::kStartId));
    win::MessageLoop::ForCurrentThread().RunUntil([&] { return window.queueEnded; });
    if (!Shoot(window, run.shotsFolder, "done.png")) return 1;
    result = PrintJobLines(window.times) ? 0 : 1;
  }
  skin::ReleaseSkinTable();
  win::SetDisplayBackend(nullptr);
  return result;
}

}  // namespace bench
