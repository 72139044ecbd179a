// The ripper's main window as a window of the desktop: where it opens, its
// system menu (a right-click on the band that drags it) whose last item is
// the plain About box, the About boxes and the go-to choosers over the
// window; minimising, which takes the docked panel and the picker along
// and brings them back; and the docked panel kept on the work area, clear
// of the window's caption buttons, on screens of several sizes.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/popup_menu.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/system_menu.h"
#include "ripper/plain_about_dlg.h"
#include "ripper/dlg_about.h"
#include "ripper/go_to_dialog.h"
#include "ripper/rip_setting_dlg.h"
#include "tests/ripper/mirrendal_dlg_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/docked_panel_checks.h"

namespace ripwintest {
namespace {

using namespace ripwindow;

bool IsMenu(app::Wnd* wnd) { return wnd && win::GetClassName(wnd->Handle()) == app::kMenuClass; }

win::Rect CentredOn(const win::Rect& over, int width, int height) {
  return win::Rect::FromSize(over.left + (over.Width() - width) / 2, over.top + (over.Height() - height) / 2, width,
                             height);
}

class RipperDesktopTest : public MirrendalDlgTest {
 protected:
  static void RightClick(win::Point at) {
    win::RouteMouseMove(at);
    win::RouteMouseButton(at, win::MouseButton::kRight, true);
    win::RouteMouseButton(at, win::MouseButton::kRight, false);
  }
};

TEST_F(RipperDesktopTest, ItOpensAtTheScreensTopLeftCorner) {
  OpenWindow();
  EXPECT_EQ(win::GetWindowRect(window->Handle()), win::Rect::FromSize(0, 0, 780, 580));
}

TEST_F(RipperDesktopTest, ARightClickOnTheDragBandOpensTheSystemMenuWhoseLastItemShowsThePlainAboutBox) {
  OpenWindow();
  // Moved away from the corner first: the box opens over the window.
  win::SetWindowPos(window->Handle(), 0, 200, 120, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  std::vector<std::string> items;
  std::string version;
  win::Rect about;
  boxes->onDialog = [&](app::Wnd* wnd) {
    if (IsMenu(wnd) && items.empty()) {
      for (const win::Menu::Item& item : win::GetSystemMenu(window->Handle())->Items())
        items.push_back(item.flags & win::MF_SEPARATOR ? "-" : item.text);
      win::RouteKey(win::VK_END, true);
      win::RouteKey(win::VK_END, false);
      win::RouteKey(win::VK_RETURN, true);
      win::RouteKey(win::VK_RETURN, false);
      return true;
    }
    if (auto* plain = dynamic_cast<CPlainAboutDlg*>(wnd)) {
      version = plain->VersionText();
      about = win::GetWindowRect(plain->Handle());
      ClickScreen(Centre(plain->Item(app::IDOK)));
      return true;
    }
    return false;
  };
  RightClick({200 + 300, 120 + 20});
  Pump();
  EXPECT_EQ(items, (std::vector<std::string>{"Mi&nimize", "-", "&Close", "-", "&About mirrendal..."}));
  EXPECT_EQ(version, "mirrendal Version 1.0");
  const win::Rect main = win::GetWindowRect(window->Handle());
  EXPECT_EQ(about, CentredOn(main, about.Width(), about.Height()));
  EXPECT_TRUE(window->IsCreated());
  EXPECT_TRUE(win::IsWindowVisible(window->Handle()));

  // Below the band a right-click opens nothing.
  items.clear();
  RightClick({200 + 300, 120 + 300});
  Pump();
  EXPECT_TRUE(items.empty());
}

TEST_F(RipperDesktopTest, TheSkinnedAboutBoxOpensOverTheWindow) {
  OpenWindow();
  win::SetWindowPos(window->Handle(), 0, 300, 150, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  win::Rect about;
  boxes->onDialog = [&](app::Wnd* wnd) {
    auto* box = dynamic_cast<CDlgAbout*>(wnd);
    if (!box) return false;
    about = win::GetWindowRect(box->Handle());
    ClickScreen(Centre(box->Item(app::IDOK)));
    return true;
  };
  Click(kAboutId);
  EXPECT_EQ(about, CentredOn(win::GetWindowRect(window->Handle()), CDlgAbout::kWidth, CDlgAbout::kHeight));
}

TEST_F(RipperDesktopTest, ThePopupMenusGoToChoosersOpenCentredOnTheWindow) {
  OpenWindow();
  win::SetWindowPos(window->Handle(), 0, 300, 150, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  OpenFixture();
  // Played, so that the main title's chapters can be chosen too.
  Click(kPlayId);
  ASSERT_TRUE(PumpUntil([&] {
    const CDvdMpcCore* core = Logic().Core();
    return core && core->State() == CDvdMpcCore::kStatePlaying && core->Domain() == kDvdDomainTitle &&
           core->ChapterCount() > 1;
  })) << "the main title does not play";
  for (const auto& [item, name] : {std::pair{kMenuGoToTitle, "Title..."}, std::pair{kMenuGoToChapter, "Chapter..."},
                                   std::pair{kMenuGoToTime, "Time..."}}) {
    SCOPED_TRACE(name);
    std::optional<win::Rect> chooser;
    boxes->onDialog = [&](app::Wnd* wnd) {
      auto* dialog = dynamic_cast<CGoToDialog*>(wnd);
      if (!dialog) return false;
      chooser = win::GetWindowRect(dialog->Handle());
      ClickScreen(Centre(dialog->Item(app::IDCANCEL)));
      return true;
    };
    PickFromVideoMenu(item);
    boxes->onDialog = nullptr;
    ASSERT_TRUE(chooser.has_value()) << "no chooser opened";
    EXPECT_EQ(*chooser, CentredOn(win::GetWindowRect(window->Handle()), CGoToDialog::kWidth, CGoToDialog::kHeight));
  }
}

TEST_F(RipperDesktopTest, TheMinimiseButtonTakesThePanelAndThePickerAlongAndRestoringBringsThemBack) {
  OpenWindow();
  Click(kSettingsId);
  ASSERT_NE(window->SettingsPanel(), nullptr);
  const win::WindowHandle panel = window->SettingsPanel()->Handle();
  ASSERT_TRUE(win::IsWindowVisible(panel));
  Click(kPickerButtonId);
  const win::WindowHandle picker = window->ProfilePicker()->Handle();
  ASSERT_TRUE(win::IsWindowVisible(picker));

  Click(kMinimizeId);
  EXPECT_TRUE(win::IsIconic(window->Handle()));
  EXPECT_TRUE(window->IsCreated());
  EXPECT_FALSE(win::IsWindowVisible(panel));
  EXPECT_FALSE(win::IsWindowVisible(picker));

  win::ShowWindow(window->Handle(), win::SW_RESTORE);
  EXPECT_FALSE(win::IsIconic(window->Handle()));
  const win::Region waiting = win::GetUpdateRegion(window->Handle());
  EXPECT_TRUE(waiting.Contains({0, 0}) && waiting.Contains({779, 579})) << "the whole window repaints";
  EXPECT_TRUE(win::IsWindowVisible(picker));
  ASSERT_TRUE(win::IsWindowVisible(panel));
  const win::Rect main = win::GetWindowRect(window->Handle());
  EXPECT_EQ(win::GetWindowRect(panel).left, main.right);
  EXPECT_EQ(win::GetWindowRect(panel).top, main.top);
  Pump();
  // Painted as before, not as an icon.
  const win::Bitmap picture = win::CaptureWindow(window->Handle());
  const win::Bitmap topLeft = win::LoadBitmapResource(kTopLeftBitmap);
  EXPECT_EQ(picture.PixelColor(3, 3), topLeft.PixelColor(3, 3));
}

// A screen, the part of it a desktop leaves to windows, and where the user
// left the window before opening the panel.
struct WorkAreaCase {
  const char* name;
  win::Size screen;
  win::Rect workArea;
  win::Point windowAt;
};
void PrintTo(const WorkAreaCase& c, std::ostream* out) { *out << c.name; }

class RipperDockedPanelTest : public RipperDesktopTest, public ::testing::WithParamInterface<WorkAreaCase> {
 protected:
  // Drags the window by its top band, `by` pixels across.
  void DragAcross(int by) {
    const win::Point from = win::ClientToScreen(window->Handle(), {300, 20});
    win::RouteMouseMove(from);
    win::RouteMouseButton(from, win::MouseButton::kLeft, true);
    win::RouteMouseMove({from.x + by / 2, from.y});
    win::RouteMouseMove({from.x + by, from.y});
    win::RouteMouseButton({from.x + by, from.y}, win::MouseButton::kLeft, false);
    Pump();
  }
};

TEST_P(RipperDockedPanelTest, ThePanelStaysOnTheWorkAreaClearOfTheCaptionButtonsAndCloseStillCloses) {
  const WorkAreaCase& c = GetParam();
  auto backend = std::make_shared<win::HeadlessBackend>(c.screen);
  backend->SetWorkArea(c.workArea);
  win::SetDisplayBackend(backend);
  OpenWindow();
  win::SetWindowPos(window->Handle(), 0, c.windowAt.x, c.windowAt.y, 0, 0,
                    win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  Click(kSettingsId);
  ASSERT_NE(window->SettingsPanel(), nullptr);
  const win::WindowHandle panel = window->SettingsPanel()->Handle();
  ASSERT_TRUE(win::IsWindowVisible(panel));
  win::Rect captionButtons;
  for (const ImageButtonPlace& b : kImageButtons)
    if (b.id == kMinimizeId || b.id == kCloseId) captionButtons = captionButtons.Bound(b.rect);
  {
    SCOPED_TRACE("opened");
    ExpectPanelDockedOnWorkArea(win::GetWindowRect(window->Handle()), win::GetWindowRect(panel), c.workArea,
                                captionButtons);
  }
  // Dragged towards either edge, the window stops where both still fit.
  for (const int by : {700, -1000}) {
    SCOPED_TRACE("dragged " + std::to_string(by));
    DragAcross(by);
    ExpectPanelDockedOnWorkArea(win::GetWindowRect(window->Handle()), win::GetWindowRect(panel), c.workArea,
                                captionButtons);
  }
  // Close, where the window shows it, still takes the click; no rip runs,
  // so nothing is asked.
  ClickScreen(Centre(window->Item(kCloseId)));
  Pump();
  EXPECT_FALSE(window->IsCreated()) << "the click on Close did not close the window";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RipperDockedPanelTest,
    ::testing::Values(WorkAreaCase{"whole 1280x800 screen", {1280, 800}, {0, 0, 1280, 800}, {300, 150}},
                      WorkAreaCase{"whole 1024x768 screen", {1024, 768}, {0, 0, 1024, 768}, {200, 100}},
                      WorkAreaCase{"1024x768 with a panel on the left", {1024, 768}, {60, 0, 1024, 768}, {0, 0}}),
    testsupport::NameFromField(&WorkAreaCase::name));

}  // namespace
}  // namespace ripwintest
