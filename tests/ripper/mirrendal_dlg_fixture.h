#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "companions/message_box_dlg.h"
#include "platform/app/control_messages.h"
#include "platform/app/message_box.h"
#include "platform/devices/optical_drive_list.h"
#include "platform/outside/outside_libraries.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/shell/desktop_shell.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/mirrendal_dlg.h"
#include "ripper/mirrendal_dlg_layout.h"
#include "ripper/ripper_skin.h"
#include "ripper/tolmire_rip_services.h"
#include "tests/ripper/fake_dvd_graph.h"
#include "tests/ripper/rip_profile_fixture.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/encoded_media.h"
#include "tests/support/temp_folder.h"

// The ripper's real main window on a headless screen with the ripper's
// skin, the real DVD graph playing the DVD fixture, the real writers, a
// private settings store, a chooser that answers for the user and a hand
// that answers every message box the window raises, noting what each said.

namespace ripwintest {

inline void ClickScreen(win::Point at) {
  win::RouteMouseMove(at);
  win::RouteMouseButton(at, win::MouseButton::kLeft, true);
  win::RouteMouseButton(at, win::MouseButton::kLeft, false);
}
inline win::Point Centre(win::WindowHandle window) {
  const win::Rect r = win::GetWindowRect(window);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class FakeRipChoosers : public RipChoosers {
 public:
  std::optional<std::string> folder;
  int calls = 0;
  std::string seenTitle, seenStart;
  std::optional<std::string> ChooseFolder(win::WindowHandle, const std::string& title, const std::string& start) override {
    ++calls;
    seenTitle = title;
    seenStart = start;
    return folder;
  }
  // Open source's chooser (a folder or an ISO image); answers as above.
  int discCalls = 0;
  std::optional<std::string> ChooseDiscSource(win::WindowHandle owner, const std::string& title,
                                              const std::string& start) override {
    ++discCalls;
    return RipChoosers::ChooseDiscSource(owner, title, start);
  }
};

struct SeenBox {
  std::string caption;
  std::string text;
};

// Finds skinned message boxes from inside their modal loops (a timer keeps
// looking) and presses a button: Yes or OK unless told otherwise.
class BoxAnswerer : public win::Window {
 public:
  std::vector<SeenBox> seen;
  // The answers (app::IDYES, app::IDNO, app::IDOK) of the next boxes, in order.
  std::vector<int> answers;
  // Called for each box before it is answered.
  std::function<void(const SeenBox&)> onBox;
  // Given every other visible top-level window (the go-to choosers, About);
  // true when it was answered.
  std::function<bool(app::Wnd*)> onDialog;

  BoxAnswerer() {
    win::CreateParams params;
    params.className = "BoxAnswerer";
    params.style = win::WS_POPUP;
    params.rect = win::Rect::FromSize(0, 0, 1, 1);
    Create(params);
    win::SetTimer(Handle(), kTimerId, 20);
  }
  ~BoxAnswerer() override {
    if (IsCreated()) win::DestroyWindow(Handle());
  }
  bool Saw(const std::string& text) const {
    for (const SeenBox& box : seen)
      if (box.text == text) return true;
    return false;
  }
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message != win::kTimerMessage) return Window::WindowProc(message, wParam, lParam);
    for (win::WindowHandle top : win::GetTopLevelWindows()) {
      if (!win::IsWindowVisible(top)) continue;
      app::Wnd* wnd = app::Wnd::FromHandle(top);
      auto* box = dynamic_cast<MessageBoxDlg*>(wnd);
      if (!box) {
        if (wnd && onDialog && onDialog(wnd)) return 0;
        continue;
      }
      SeenBox note{box->TitleText(), box->MessageText()};
      seen.push_back(note);
      if (onBox) onBox(note);
      int answer = app::IDYES;
      if (!answers.empty()) {
        answer = answers.front();
        answers.erase(answers.begin());
      }
      const int button =
          answer == app::IDNO || answer == app::IDCANCEL ? MessageBoxDlg::kSecondButtonId : MessageBoxDlg::kFirstButtonId;
      ClickScreen(Centre(win::GetDlgItem(top, button)));
      return 0;
    }
    return 0;
  }

 private:
  static constexpr std::uintptr_t kTimerId = 7;
};

class MirrendalDlgTest : public RipProfileTest {
 protected:
  static constexpr win::Size kScreen{1280, 800};

  void SetUp() override {
    RipProfileTest::SetUp();
    encoded_media::QuietFfmpeg();
    backend_ = std::make_shared<win::HeadlessBackend>(kScreen);
    win::SetDisplayBackend(backend_);
    ASSERT_TRUE(ripper::LoadSkinResources(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper"));
    win::SetShellLauncher([this](const std::vector<std::string>& argv) {
      launches.push_back(argv);
      return true;
    });
    // No drive of the machine the tests run on takes part unless a test lists one.
    devices::SetOpticalDriveLister([] { return std::vector<devices::OpticalDrive>{}; });
    startUp.rip.outPath = out.Path().string() + "/";
    startUp.rip.format = 0;
    startUp.rip.profile = 2;  // iPod Video H.264 320x240
    startUp.rip.noScreenSaver = false;
    startUp.title = "Velk DVD Ripper 4.3.2";
    boxes = std::make_unique<BoxAnswerer>();
  }
  void TearDown() override {
    window.reset();
    boxes.reset();
    win::SetShellLauncher(nullptr);
    devices::SetOpticalDriveLister(nullptr);
    ripper::FreeSkinResources();
    win::ReleaseCapture();
    win::SetFocus(0);
    win::SetDisplayBackend(nullptr);
    RipProfileTest::TearDown();
  }

  // `pump`: false leaves the messages and timers the window started waiting.
  void OpenWindow(bool pump = true) {
    RipDialogServices services = TolmireRipServices(writers, messages);
    window = std::make_unique<CmirrendalDlg>(std::move(services), startUp, &choosers);
    window->SetCompanions(companions);
    ASSERT_TRUE(window->CreateModeless());
    win::ShowWindow(window->Handle(), win::SW_SHOW);
    if (pump) Pump();
  }
  static void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
  static bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(180)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Pumps for a while of real time (the disc plays meanwhile).
  static void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Click(int id) {
    const win::WindowHandle control = window->Item(id);
    ASSERT_NE(control, 0u) << "no control " << id;
    ASSERT_TRUE(win::IsWindowVisible(control)) << "control " << id << " is hidden";
    ClickScreen(Centre(control));
    Pump();
  }
  static void Key(unsigned key) {
    win::RouteKey(key, true);
    win::RouteKey(key, false);
    Pump();
  }
  // A click into the control, then the digits typed one key at a time
  // (key down, its character, key up), as a keyboard gives them.
  void TypeInto(int id, const std::string& digits) {
    Click(id);
    for (const char digit : digits) {
      win::RouteKey(static_cast<unsigned char>(digit), true);
      win::RouteChar(static_cast<char32_t>(digit));
      win::RouteKey(static_cast<unsigned char>(digit), false);
      Pump();
    }
  }
  RipDialogLogic& Logic() { return window->Logic(); }
  // Right-clicks the video and picks `id` from the popup menu.
  void PickFromVideoMenu(int id) {
    window->SetMenuPick([id](const app::Menu&) { return id; });
    const win::Point at = Centre(window->Item(ripwindow::kVideoHostId));
    win::RouteMouseMove(at);
    win::RouteMouseButton(at, win::MouseButton::kRight, true);
    win::RouteMouseButton(at, win::MouseButton::kRight, false);
    Pump();
    window->SetMenuPick(nullptr);
  }
  // Opens the fixture through Open source and waits for the title list.
  void OpenFixture() {
    disc = dvd_fixture::Folder();
    ASSERT_FALSE(disc.empty());
    choosers.folder = disc.string();
    Click(ripwindow::kOpenSourceId);
    ASSERT_TRUE(PumpUntil([&] { return Logic().ListBuilt() && Logic().State().discReady.load() == 1; }))
        << "the fast start did not reach the main title";
  }
  int RowOfTitle(int title) {
    for (int row = 0; row < Logic().RowCount(); ++row)
      if (Logic().Row(row).dvdTitle == title) return row;
    return -1;
  }
  // Writes the window's picture to build/screenshots/ripper/NAME.png.
  void Shoot(const std::string& name) {
    Pump();
    const auto folder = win::ProgramFolder().parent_path() / "screenshots" / "ripper";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(win::CaptureWindow(window->Handle()).SavePng(folder / (name + ".png")));
  }
  static std::string RunAndRead(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
      pclose(pipe);
    }
    return text;
  }
  static double DurationOf(const std::string& path) {
    const std::string text = RunAndRead("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
    return text.empty() ? -1.0 : std::atof(text.c_str());
  }
  static bool Plays(const std::string& path) {
    return RunAndRead("ffmpeg -v error -i '" + path + "' -f null - 2>&1; echo \"exit=$?\"") == "exit=0\n";
  }

  std::shared_ptr<win::HeadlessBackend> backend_;
  TempFolder out;
  std::filesystem::path disc;
  outside::OutsideLibraries writers;
  FakeMessagePort messages{std::make_shared<FakeDvdGraphState>()};
  FakeRipChoosers choosers;
  CmirrendalDlg::StartUp startUp;
  CmirrendalDlg::Companions companions;
  std::unique_ptr<BoxAnswerer> boxes;
  std::vector<std::vector<std::string>> launches;
  std::unique_ptr<CmirrendalDlg> window;
};

}  // namespace ripwintest
