#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cstdio>
#include <map>

#include "converter/cvantorel_dlg.h"
#include "companions/message_box_dlg.h"
#include "converter/converter_message_box_look.h"
#include "platform/app/message_box.h"
#include "converter/main_window_layout.h"
#include "converter/product_constants.h"
#include "engine/conversion_flags.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"
#include "platform/app/control_messages.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/settings/settings_store.h"
#include "platform/win/shell/desktop_shell.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "converter/converter_skin.h"
#include "skin/skin_table.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

// The converter's main window on a headless screen with the converter's
// skin, a private settings store, choosers that answer for the user, and a
// hand that answers every message box the window raises while it runs,
// noting what each said.

namespace mainwintest {

// A click where the mouse makes it, and the middle of a window on the screen.
inline void ClickScreen(win::Point at) {
  win::RouteMouseMove(at);
  win::RouteMouseButton(at, win::MouseButton::kLeft, true);
  win::RouteMouseButton(at, win::MouseButton::kLeft, false);
}
inline win::Point AppCentre(win::WindowHandle window) {
  const win::Rect r = win::GetWindowRect(window);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Answers the choosers with what the test put there.
class FakeChoosers : public SourceChoosers {
 public:
  std::vector<std::string> files;
  std::optional<std::string> folder;
  int fileCalls = 0;
  int folderCalls = 0;
  std::vector<std::string> ChooseSourceFiles(win::WindowHandle, const std::vector<app::FileFilter>& filters) override {
    ++fileCalls;
    seenFilters = filters;
    return files;
  }
  std::optional<std::string> ChooseFolder(win::WindowHandle, const std::string& title) override {
    ++folderCalls;
    seenTitle = title;
    return folder;
  }
  std::vector<app::FileFilter> seenFilters;
  std::string seenTitle;
};

// A message box as it showed.
struct SeenBox {
  std::string caption;
  std::string text;
  bool skinned = false;
};

// Finds message boxes from inside their modal loops (a timer keeps looking)
// and presses a button in each: Yes or OK unless told otherwise.
class BoxAnswerer : public win::Window {
 public:
  std::vector<SeenBox> seen;
  // The button id to press in the next boxes, in order; then the first.
  std::vector<int> answers;

  BoxAnswerer();
  ~BoxAnswerer() override;
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;
  bool Saw(const std::string& text) const;

 private:
  static constexpr std::uintptr_t kTimerId = 7;
};

// Runs an action once a job is running: in-process jobs pump the window's
// messages between packets, so a posted action lands in the middle of one.
class DuringJob : public win::Window {
 public:
  // By default the moment is a running job; another condition may be given.
  explicit DuringJob(const CvantorelDlg& window, std::function<bool()> when = nullptr)
      : window_(window), when_(std::move(when)) {
    if (!when_) when_ = [this] { return window_.IsJobRunning(); };
    win::CreateParams params;
    params.className = "DuringJob";
    params.style = win::WS_POPUP;
    params.rect = win::Rect::FromSize(0, 0, 1, 1);
    Create(params);
  }
  ~DuringJob() override {
    if (IsCreated()) win::DestroyWindow(Handle());
  }
  void Then(std::function<void()> action) {
    action_ = std::move(action);
    ranMidJob = false;
    Post(kRun, 0, 0);
  }
  bool ranMidJob = false;
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message != kRun || !action_) return Window::WindowProc(message, wParam, lParam);
    if (!when_()) {
      Post(kRun, 0, 0);  // not yet: look again at the next pump
      return 0;
    }
    ranMidJob = true;
    auto action = std::move(action_);
    action_ = nullptr;
    action();
    return 0;
  }

 private:
  static constexpr win::MessageId kRun = win::kUserMessage + 0x55;
  const CvantorelDlg& window_;
  std::function<bool()> when_;
  std::function<void()> action_;
};

// The window as the tests drive it: each port call still goes to the real
// window, with a hook where the test needs to act mid-job.
class TestMainWindow : public CvantorelDlg {
 public:
  using CvantorelDlg::CvantorelDlg;
  std::function<void(int row)> onProgress;
  int progressCalls = 0;
  // The last percent each row's bar was given.
  std::map<int, int> lastPercent;
  void SetRowProgress(int percent) override {
    CvantorelDlg::SetRowProgress(percent);
    lastPercent[CurrentJobIndex] = percent;
  }
  void ShowRowProgress(int row) override {
    CvantorelDlg::ShowRowProgress(row);
    ++progressCalls;
    if (onProgress) onProgress(row);
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr win::Size kScreen{1280, 800};

  void SetUp() override;
  void TearDown() override;

  // Makes the window (modeless, shown) with the current settings.
  void OpenWindow();
  static void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
  void Click(int id);
  static void ClickAt(win::Point screen);
  static void Key(unsigned key) {
    win::RouteKey(key, true);
    win::RouteKey(key, false);
  }
  // Clips made once per test program.
  static std::string Clip(const std::string& name, double seconds = 2.0);
  // Adds files through the Add command.
  void Add(const std::vector<std::string>& files);
  // Writes the window's picture to build/screenshots/converter/NAME.png.
  void Shoot(const std::string& name);
  // Seconds of a media file as ffprobe reads it; negative when it cannot.
  static double DurationOf(const std::string& path);
  // Whether ffmpeg decodes the whole file without an error.
  static bool Plays(const std::string& path);

  std::shared_ptr<win::HeadlessBackend> backend_;
  std::unique_ptr<TempFolder> config_;
  std::unique_ptr<TempFolder> out_;
  FakeChoosers choosers_;
  std::unique_ptr<BoxAnswerer> boxes_;
  std::unique_ptr<TestMainWindow> window_;
  std::vector<std::vector<std::string>> launches_;
};


namespace detail {

inline std::string RunAndRead(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}


}  // namespace detail
using namespace detail;

inline BoxAnswerer::BoxAnswerer() {
  win::CreateParams params;
  params.className = "BoxAnswerer";
  params.style = win::WS_POPUP;
  params.rect = win::Rect::FromSize(0, 0, 1, 1);
  Create(params);
  win::SetTimer(Handle(), kTimerId, 20);
}

inline BoxAnswerer::~BoxAnswerer() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

inline win::LResult BoxAnswerer::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message != win::kTimerMessage) return Window::WindowProc(message, wParam, lParam);
  for (win::WindowHandle top : win::GetTopLevelWindows()) {
    if (!win::IsWindowVisible(top)) continue;
    auto* skinned = dynamic_cast<MessageBoxDlg*>(app::Wnd::FromHandle(top));
    const bool plain = !skinned && win::GetDlgItem(top, app::kMessageTextId) != 0;
    if (!skinned && !plain) continue;
    SeenBox box;
    box.skinned = skinned != nullptr;
    box.caption = skinned ? skinned->TitleText() : win::GetWindowText(top);
    box.text = skinned ? skinned->MessageText() : win::GetWindowText(win::GetDlgItem(top, app::kMessageTextId));
    seen.push_back(box);
    int answer = 0;
    if (!answers.empty()) {
      answer = answers.front();
      answers.erase(answers.begin());
    }
    int button = 0;
    if (skinned) {
      button = answer == app::IDNO || answer == app::IDCANCEL ? MessageBoxDlg::kSecondButtonId : MessageBoxDlg::kFirstButtonId;
    } else {
      button = answer ? answer : win::GetDlgItem(top, app::IDYES) ? app::IDYES : app::IDOK;
    }
    ClickScreen(AppCentre(win::GetDlgItem(top, button)));
    return 0;
  }
  return 0;
}

inline bool BoxAnswerer::Saw(const std::string& text) const {
  for (const SeenBox& box : seen)
    if (box.text == text) return true;
  return false;
}

inline void MainWindowTest::SetUp() {
  backend_ = std::make_shared<win::HeadlessBackend>(kScreen);
  win::SetDisplayBackend(backend_);
  win::SetSkinFolder(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "converter");
  ASSERT_TRUE(skin::FillSkinTable(kConverterSkinNumbers, kConverterSkinColors));
  config_ = std::make_unique<TempFolder>();
  out_ = std::make_unique<TempFolder>();
  setenv("XDG_CONFIG_HOME", config_->Path().c_str(), 1);
  win::SetShellLauncher([this](const std::vector<std::string>& argv) {
    launches_.push_back(argv);
    return true;
  });

  InstallProductValues(ConverterProductValues());
  JobList.RemoveAll();
  SourceInfoList.RemoveAll();
  CurrentJobIndex = -1;
  CurrentJob = CONVERT_PARAM{};
  UserStopFlag = 0;
  CurrentCategory = 0;
  CurrentProfileIndex = 0;
  SavePathInUse = out_->Path().string() + "/";
  ShutDownInUse = "0";
  VersionInUse = ProductVersion;
  HelpPageInUse.clear();
  InstallMessageBoxLook(kConverterMessageBoxLook);
  boxes_ = std::make_unique<BoxAnswerer>();
}

inline void MainWindowTest::TearDown() {
  window_.reset();
  boxes_.reset();
  win::SetShellLauncher(nullptr);
  skin::ReleaseSkinTable();
  win::ReleaseCapture();
  win::SetFocus(0);
  win::SetDisplayBackend(nullptr);
  JobList.RemoveAll();
  SourceInfoList.RemoveAll();
  CurrentJobIndex = -1;
}

inline void MainWindowTest::OpenWindow() {
  window_ = std::make_unique<TestMainWindow>(&choosers_);
  ASSERT_TRUE(window_->CreateModeless());
  win::ShowWindow(window_->Handle(), win::SW_SHOW);
  Pump();
}

inline void MainWindowTest::ClickAt(win::Point screen) { ClickScreen(screen); }

inline void MainWindowTest::Click(int id) {
  const win::WindowHandle control = window_->Item(id);
  ASSERT_NE(control, 0u) << "no control " << id;
  ASSERT_TRUE(win::IsWindowVisible(control)) << "control " << id << " is hidden";
  const win::Rect r = win::GetWindowRect(control);
  ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  Pump();
}

inline void MainWindowTest::Add(const std::vector<std::string>& files) {
  choosers_.files = files;
  Click(mainwindow::kAddId);
}

inline std::string MainWindowTest::Clip(const std::string& name, double seconds) {
  static TempFolder* clips = new TempFolder;  // kept for the whole program
  static std::map<std::string, std::string> made;
  const std::string key = name + "@" + std::to_string(seconds);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  const std::string path = MakeMediaClip(clips->Path(), std::to_string(made.size()) + "-" + name, ClipKind::kVideoAudio,
                                         seconds, 160, 120);
  made[key] = path;
  return path;
}

inline void MainWindowTest::Shoot(const std::string& name) {
  Pump();
  const auto folder = win::ProgramFolder().parent_path() / "screenshots" / "converter";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(win::CaptureWindow(window_->Handle()).SavePng(folder / (name + ".png")));
}

inline double MainWindowTest::DurationOf(const std::string& path) {
  const std::string text = RunAndRead("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
  return text.empty() ? -1.0 : std::atof(text.c_str());
}

inline bool MainWindowTest::Plays(const std::string& path) {
  const std::string errors = RunAndRead("ffmpeg -v error -i '" + path + "' -f null - 2>&1; echo \"exit=$?\"");
  return errors == "exit=0\n";
}

}  // namespace mainwintest
