// A skinned, caption-less dialog's system menu as the user opens and works
// it: a right-click on the strip that drags the window, or Alt+Space; the
// framework's popup shows it, owned by the dialog, and its keys work it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/popup_menu.h"
#include "platform/win/windows/system_menu.h"
#include "tests/support/app_fixture.h"
#include "tests/support/later_hand.h"

namespace {

using namespace app;

constexpr int kAboutCommand = 16;
// Height in pixels of the strip at the window's top that acts as a caption.
constexpr int kDragBand = 40;

// A borderless window dragged by its top band, as the programs' are, with
// an About item appended to its system menu.
class SkinnedWindow : public RecordingDialog {
 public:
  std::vector<WParam> systemCommands;

 protected:
  // Hit-testing reports the caption for the top 40 pixels, so that strip drags the window and a
  // right-click there opens the system menu. Every system command is recorded. About is handled
  // here with 0; every other command goes on to the dialog.
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    if (message == win::WM_NCHITTEST) {
      const int y = win::PointFromParam(lParam).y - win::GetWindowRect(Handle()).top;
      if (y >= 0 && y < kDragBand) return win::HTCAPTION;
    }
    if (message == win::WM_SYSCOMMAND) {
      systemCommands.push_back(wParam);
      if (wParam == kAboutCommand) return 0;
    }
    return RecordingDialog::OnMessage(message, wParam, lParam);
  }
};

class SystemMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The edit at y 60 lies below the 40-pixel strip.
    app::DialogLayout layout = Layout({200, 150, 600, 450}, {
                                                                {1, "Edit", {20, 60, 200, 84}, win::WS_VISIBLE | win::WS_TABSTOP, ""},
                                                            });
    layout.style |= win::WS_SYSMENU | win::WS_MINIMIZEBOX;
    window_.SetLayout(std::move(layout));
    ASSERT_TRUE(window_.CreateModeless());
    win::Menu* menu = win::GetSystemMenu(window_.Handle());
    ASSERT_NE(menu, nullptr);
    // The system menu gets a separator and an About item added after its standard items.
    menu->AppendSeparator();
    menu->Append(kAboutCommand, "&About Tester...");
  }
  static std::vector<win::WindowHandle> Menus() { return ShownMenus(); }
  static void RightClick(win::Point at) {
    win::RouteMouseMove(at);
    win::RouteMouseButton(at, win::MouseButton::kRight, true);
    win::RouteMouseButton(at, win::MouseButton::kRight, false);
  }
  static void AltSpace() {
    win::RouteKey(win::VK_MENU, true);
    Key(win::VK_SPACE);
    win::RouteKey(win::VK_MENU, false);
  }

  SkinnedWindow window_;
  // The action passed to Then runs while the popup is shown, since the tests read the shown menus
  // from inside it.
  LaterHand hand_;
};

TEST_F(SystemMenuTest, ARightClickOnTheDragStripShowsTheMenuAndItsLastItemRunsOnceTheMenuHasGone) {
  std::vector<win::WindowHandle> shown;
  win::Rect menuRect;
  win::WindowHandle owner = 0;
  hand_.Then([&] {
    shown = Menus();
    if (!shown.empty()) {
      menuRect = win::GetWindowRect(shown[0]);
      owner = win::GetOwner(shown[0]);
    }
    Key(win::VK_END);
    Key(win::VK_RETURN);
  });
  // The click at y 170 is 20 pixels into the strip of a window whose top is 150. End and Return
  // choose the last item, About.
  RightClick({400, 170});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(owner, window_.Handle()) << "a popup of the window it belongs to";
  EXPECT_EQ(menuRect.TopLeft(), (win::Point{400, 170}));
  EXPECT_TRUE(Menus().empty());
  // Just after the menu closes, the command has not run yet; it arrives with the next Pump.
  EXPECT_TRUE(window_.systemCommands.empty()) << "posted, not run inside the menu";
  Pump();
  EXPECT_EQ(window_.systemCommands, (std::vector<WParam>{kAboutCommand}));
  EXPECT_TRUE(window_.IsCreated());
}

TEST_F(SystemMenuTest, AltSpaceOpensItWithItsFirstItemReadyAndEnterMinimises) {
  // Focus sits on the edit, so Alt+Space must work from a child control too.
  win::SetFocus(window_.Item(1));
  win::Rect menuRect;
  hand_.Then([&] {
    menuRect = win::GetWindowRect(Menus().at(0));
    Key(win::VK_RETURN);
  });
  AltSpace();
  EXPECT_EQ(menuRect.TopLeft(), (win::Point{200, 150})) << "at the window's corner";
  Pump();
  EXPECT_TRUE(win::IsIconic(window_.Handle()));
  // The key's own command came first: it is what opened the menu.
  EXPECT_EQ(window_.systemCommands, (std::vector<WParam>{win::SC_KEYMENU, win::SC_MINIMIZE}));
}

TEST_F(SystemMenuTest, EscapeClosesTheMenuAndNothingElse) {
  hand_.Then([&] {
    Key(win::VK_DOWN);
    Key(win::VK_ESCAPE);
  });
  RightClick({300, 160});
  Pump();
  EXPECT_TRUE(Menus().empty());
  EXPECT_TRUE(window_.systemCommands.empty());
  // cancel stays 0: the menu consumed the Escape.
  EXPECT_EQ(window_.cancel, 0) << "the dialog never saw the Escape";
  EXPECT_TRUE(window_.IsCreated());
}

TEST_F(SystemMenuTest, TheItemsKeyAndHomeAndArrowsWorkAsInAnyMenu) {
  // 'A' is the mnemonic of the appended About item.
  hand_.Then([&] { Key('A'); });
  RightClick({300, 160});
  Pump();
  hand_.Then([&] {
    Key(win::VK_END);
    Key(win::VK_HOME);
    Key(win::VK_DOWN);  // past the separator to Close
    Key(win::VK_RETURN);
  });
  RightClick({300, 160});
  Pump();
  EXPECT_EQ(window_.systemCommands, (std::vector<WParam>{kAboutCommand, win::SC_CLOSE}));
  // A Close command reaches the dialog as one cancel.
  EXPECT_EQ(window_.cancel, 1) << "Close is the dialog's cancel";
}

TEST_F(SystemMenuTest, ARightClickBelowTheStripOrOnAControlOpensNothing) {
  bool opened = false;
  hand_.Then([&] {
    opened = !Menus().empty();
    Key(win::VK_ESCAPE);
  });
  // y 400 is 250 pixels below the window's top, far below the strip; the second click lands on the
  // edit control.
  RightClick({400, 400});
  // The hand presses Escape so that a menu opened by mistake would not stay open.
  RightClick(Center(window_.Item(1)));
  Pump();
  EXPECT_FALSE(opened);
  EXPECT_TRUE(Menus().empty());
}

}  // namespace
