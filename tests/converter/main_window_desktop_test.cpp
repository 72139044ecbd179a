// The main window as a window of the desktop: its system menu (a right-click
// on the body that drags it, or Alt+Space) whose last item is the About box;
// minimising, which takes the docked panel and the picker along and brings
// them back with the window; and the docked panel kept on the work area,
// clear of the window's caption buttons, on screens of several sizes.
#include <functional>
#include <string>
#include <vector>

#include "converter/program_companions.h"
#include "companions/about_dlg.h"
#include "platform/app/popup_menu.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/system_menu.h"
#include "tests/converter/main_window_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/docked_panel_checks.h"

namespace mainwintest {
namespace {

using namespace mainwindow;

// Runs `step` on each tick of a short timer until it answers true: a hand
// inside the menu's and the About box's loops.
class Hand : public win::Window {
 public:
  Hand() {
    win::CreateParams params;
    params.className = "DesktopHand";
    params.style = win::WS_POPUP;
    params.rect = win::Rect::FromSize(0, 0, 1, 1);
    Create(params);
  }
  ~Hand() override {
    if (IsCreated()) win::DestroyWindow(Handle());
  }
  void Run(std::function<bool()> step) {
    step_ = std::move(step);
    win::SetTimer(Handle(), kTimerId, 10);
  }
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message != win::kTimerMessage || wParam != kTimerId || !step_) return Window::WindowProc(message, wParam, lParam);
    if (step_()) {
      step_ = nullptr;
      win::KillTimer(Handle(), kTimerId);
    }
    return 0;
  }

 private:
  static constexpr std::uintptr_t kTimerId = 12;
  std::function<bool()> step_;
};

win::WindowHandle OpenMenu() {
  for (win::WindowHandle top : win::GetTopLevelWindows())
    if (win::GetClassName(top) == app::kMenuClass && win::IsWindowVisible(top)) return top;
  return 0;
}

template <typename T>
T* VisibleTopLevel() {
  for (win::WindowHandle top : win::GetTopLevelWindows()) {
    if (!win::IsWindowVisible(top)) continue;
    if (auto* found = dynamic_cast<T*>(app::Wnd::FromHandle(top))) return found;
  }
  return nullptr;
}

class DesktopTest : public MainWindowTest {
 protected:
  void TearDown() override {
    window_.reset();
    companions_.reset();
    MainWindowTest::TearDown();
  }
  void OpenProgramWindow() {
    companions_ = std::make_unique<ProgramCompanions>();
    window_ = std::make_unique<TestMainWindow>(&choosers_);
    window_->SetCompanions(companions_->Make());
    ASSERT_TRUE(window_->CreateModeless());
    win::ShowWindow(window_->Handle(), win::SW_SHOW);
    Pump();
  }
  static void RightClick(win::Point at) {
    win::RouteMouseMove(at);
    win::RouteMouseButton(at, win::MouseButton::kRight, true);
    win::RouteMouseButton(at, win::MouseButton::kRight, false);
  }
  // Drags the window by a point of its body, `by` pixels across.
  void DragAcross(int by) {
    const win::Point from = win::ClientToScreen(window_->Handle(), {300, 60});
    win::RouteMouseMove(from);
    win::RouteMouseButton(from, win::MouseButton::kLeft, true);
    win::RouteMouseMove({from.x + by / 2, from.y});
    win::RouteMouseMove({from.x + by, from.y});
    win::RouteMouseButton({from.x + by, from.y}, win::MouseButton::kLeft, false);
    Pump();
  }

  std::unique_ptr<ProgramCompanions> companions_;
};

TEST_F(DesktopTest, ARightClickOnTheBodyOpensTheSystemMenuWhoseLastItemShowsTheAboutBoxOverTheWindow) {
  OpenProgramWindow();
  std::vector<std::string> items;
  std::string title;
  win::Rect about;
  bool shot = false;
  Hand hand;
  hand.Run([&] {
    if (const win::WindowHandle menu = OpenMenu(); menu && items.empty()) {
      for (const win::Menu::Item& item : win::GetSystemMenu(window_->Handle())->Items())
        items.push_back(item.flags & win::MF_SEPARATOR ? "-" : item.text);
      Key(win::VK_END);
      // The screen with the menu open, its last item highlighted, for people to look at.
      Pump();
      const auto folder = win::ProgramFolder().parent_path() / "screenshots" / "converter";
      std::filesystem::create_directories(folder);
      shot = backend_->ComposeScreen().SavePng(folder / "system-menu.png");
      Key(win::VK_RETURN);
      return false;
    }
    CAboutDlg* box = VisibleTopLevel<CAboutDlg>();
    if (!box) return false;
    title = box->TitleText();
    about = win::GetWindowRect(box->Handle());
    ClickScreen(AppCentre(box->Item(app::IDOK)));
    return true;
  });
  // Dragged from anywhere on its body, the window takes a right-click there
  // as on a caption; the About item's command is posted, so it runs here.
  RightClick(win::ClientToScreen(window_->Handle(), {300, 60}));
  Pump();
  EXPECT_EQ(items, (std::vector<std::string>{"Mi&nimize", "-", "&Close", "-", "&About Quorvix..."}));
  EXPECT_EQ(title, AppTitle);
  EXPECT_TRUE(shot);
  const win::Rect main = win::GetWindowRect(window_->Handle());
  EXPECT_EQ(about, win::Rect::FromSize(main.left + (800 - CAboutDlg::kWidth) / 2, main.top + (530 - CAboutDlg::kHeight) / 2,
                                       CAboutDlg::kWidth, CAboutDlg::kHeight));
  EXPECT_EQ(VisibleTopLevel<CAboutDlg>(), nullptr);
  EXPECT_TRUE(window_->IsCreated());
  EXPECT_TRUE(win::IsWindowVisible(window_->Handle()));
  EXPECT_FALSE(win::IsIconic(window_->Handle()));
}

TEST_F(DesktopTest, AltSpaceOpensTheSystemMenuAndEscapeClosesItWithoutMinimising) {
  OpenProgramWindow();
  win::SetFocus(window_->Handle());
  bool opened = false;
  Hand hand;
  hand.Run([&] {
    if (!OpenMenu()) return false;
    opened = true;
    Key(win::VK_ESCAPE);
    return true;
  });
  win::RouteKey(win::VK_MENU, true);
  Key(win::VK_SPACE);
  win::RouteKey(win::VK_MENU, false);
  Pump();
  EXPECT_TRUE(opened);
  EXPECT_EQ(OpenMenu(), 0u);
  EXPECT_FALSE(win::IsIconic(window_->Handle())) << "Escape was the menu's, not the window's";
  // The same key with the menu gone minimises, as it always did.
  Key(win::VK_ESCAPE);
  Pump();
  EXPECT_TRUE(win::IsIconic(window_->Handle()));
}

TEST_F(DesktopTest, TheMinimiseButtonTakesTheDockedPanelAndThePickerAlongAndRestoringBringsThemBack) {
  OpenProgramWindow();
  Click(kSettingsId);
  const win::WindowHandle panel = window_->SettingsPanel()->Handle();
  ASSERT_TRUE(win::IsWindowVisible(panel));
  Click(kMinimizeId);
  EXPECT_TRUE(win::IsIconic(window_->Handle()));
  EXPECT_TRUE(window_->IsCreated());
  EXPECT_FALSE(win::IsWindowVisible(panel));

  // The desktop restores it (its task bar, an activation): the window
  // repaints all of itself and the panel is back against its right edge.
  win::ShowWindow(window_->Handle(), win::SW_RESTORE);
  EXPECT_FALSE(win::IsIconic(window_->Handle()));
  const win::Region waiting = win::GetUpdateRegion(window_->Handle());
  EXPECT_TRUE(waiting.Contains({0, 0}) && waiting.Contains({799, 529})) << "the whole window repaints";
  ASSERT_TRUE(win::IsWindowVisible(panel));
  const win::Rect main = win::GetWindowRect(window_->Handle());
  EXPECT_EQ(win::GetWindowRect(panel).left, main.right);
  EXPECT_EQ(win::GetWindowRect(panel).top, main.top);

  // Minimised with Escape while the picker is open, the picker comes back too.
  Click(kPickerButtonId);
  const win::WindowHandle picker = window_->ProfilePicker()->Handle();
  ASSERT_TRUE(win::IsWindowVisible(picker));
  win::SetFocus(window_->Handle());
  Key(win::VK_ESCAPE);
  Pump();
  ASSERT_TRUE(win::IsIconic(window_->Handle()));
  EXPECT_FALSE(win::IsWindowVisible(picker));
  EXPECT_FALSE(win::IsWindowVisible(panel));
  win::ShowWindow(window_->Handle(), win::SW_RESTORE);
  EXPECT_TRUE(win::IsWindowVisible(picker));
  EXPECT_TRUE(win::IsWindowVisible(panel));
}

// A screen and the part of it a desktop leaves to windows.
struct WorkAreaCase {
  const char* name;
  win::Size screen;
  win::Rect workArea;
};
void PrintTo(const WorkAreaCase& c, std::ostream* out) { *out << c.name; }

class DockedPanelTest : public DesktopTest, public ::testing::WithParamInterface<WorkAreaCase> {};

// The window opens centred on the screen; the panel docked on its right
// would pass the screen's edge on all of these.
TEST_P(DockedPanelTest, ThePanelStaysOnTheWorkAreaClearOfTheCaptionButtonsAndExitStillCloses) {
  const WorkAreaCase& c = GetParam();
  backend_ = std::make_shared<win::HeadlessBackend>(c.screen);
  backend_->SetWorkArea(c.workArea);
  win::SetDisplayBackend(backend_);
  OpenProgramWindow();
  Click(kSettingsId);
  ASSERT_NE(window_->SettingsPanel(), nullptr);
  const win::WindowHandle panel = window_->SettingsPanel()->Handle();
  ASSERT_TRUE(win::IsWindowVisible(panel));
  const win::Rect captionButtons = kMinimize.Bound(kExit);
  {
    SCOPED_TRACE("opened");
    ExpectPanelDockedOnWorkArea(win::GetWindowRect(window_->Handle()), win::GetWindowRect(panel), c.workArea,
                                captionButtons);
  }
  // Dragged towards either edge, the window stops where both still fit.
  for (const int by : {700, -1000}) {
    SCOPED_TRACE("dragged " + std::to_string(by));
    DragAcross(by);
    ExpectPanelDockedOnWorkArea(win::GetWindowRect(window_->Handle()), win::GetWindowRect(panel), c.workArea,
                                captionButtons);
  }
  // Exit, where the window shows it, still takes the click and closes.
  ClickScreen(AppCentre(window_->Item(kExitId)));
  Pump();
  EXPECT_FALSE(window_->IsCreated()) << "the click on Exit did not close the window";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DockedPanelTest,
    ::testing::Values(WorkAreaCase{"whole 1280x800 screen", {1280, 800}, {0, 0, 1280, 800}},
                      WorkAreaCase{"1280x800 with a dock on the right", {1280, 800}, {0, 0, 1180, 800}},
                      WorkAreaCase{"whole 1024x768 screen", {1024, 768}, {0, 0, 1024, 768}},
                      WorkAreaCase{"1024x768 with panels left and on top", {1024, 768}, {48, 24, 1024, 768}}),
    testsupport::NameFromField(&WorkAreaCase::name));

}  // namespace
}  // namespace mainwintest
