// The system menu of top-level windows: its usual items, what a program
// appends, the right-click on a caption and Alt+Space that open it, and the
// WM_SYSCOMMAND its choice posts. The menu itself is shown by a tracker that
// stands in for the dialog framework's popup and picks as a user would.
#include "platform/win/windows/system_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"

namespace {

using ::testing::ElementsAre;
using namespace win;

constexpr int kAboutCommand = 16;
constexpr int kCaptionBand = 30;

std::vector<std::string> Texts(const Menu& menu) {
  std::vector<std::string> texts;
  for (const Menu::Item& item : menu.Items()) texts.push_back(item.flags & MF_SEPARATOR ? "-" : item.text);
  return texts;
}

class SystemMenuTest : public ::testing::Test {
 protected:
  struct Opened {
    std::vector<std::string> items;
    Point at;
    WindowHandle owner = 0;
    bool fromKeyboard = false;
  };

  void SetUp() override {
    SetMenuTracker([this](const Menu& menu, Point at, WindowHandle owner, bool fromKeyboard) {
      opened_.push_back({Texts(menu), at, owner, fromKeyboard});
      // The user picks the item named, when there is one.
      for (const Menu::Item& item : menu.Items())
        if (item.text == pick_ && IsSelectableMenuItem(item)) return item.id;
      return 0;
    });
    // The top band drags the window, as a skinned window's caption strip.
    window_.handler = [this](MessageId m, WParam wParam, LParam lParam) -> std::optional<LResult> {
      if (m == WM_NCHITTEST) {
        const Point p = PointFromParam(lParam);
        if (p.y - GetWindowRect(window_.Handle()).top < kCaptionBand) return HTCAPTION;
      }
      if (m == WM_SYSCOMMAND) commands_.push_back(wParam);
      return std::nullopt;
    };
    ASSERT_TRUE(window_.CreateTop(Rect{100, 80, 500, 380}, WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX));
    ASSERT_TRUE(field_.CreateChild(window_, Rect{20, 60, 200, 90}, WS_VISIBLE, 5));
    Menu* menu = GetSystemMenu(window_.Handle());
    ASSERT_NE(menu, nullptr);
    menu->AppendSeparator();
    menu->Append(kAboutCommand, "&About Tester...");
  }
  void TearDown() override {
    SetMenuTracker(nullptr);
    SetFocus(0);
  }
  static void Pump() { MessageLoop::ForCurrentThread().PumpWaiting(); }
  static void RightClick(Point at) {
    RouteMouseMove(at);
    RouteMouseButton(at, MouseButton::kRight, true);
    RouteMouseButton(at, MouseButton::kRight, false);
  }
  static void AltSpace() {
    RouteKey(VK_MENU, true);
    RouteKey(VK_SPACE, true);
    RouteKey(VK_SPACE, false);
    RouteKey(VK_MENU, false);
  }

  std::vector<Opened> opened_;
  std::string pick_;
  std::vector<WParam> commands_;
  TreeWindow window_{"main"};
  TreeWindow field_{"field"};
};

TEST_F(SystemMenuTest, AWindowHasTheUsualItemsItsStyleNamesThenWhatTheProgramAppends) {
  EXPECT_THAT(Texts(*GetSystemMenu(window_.Handle())),
              ElementsAre("Mi&nimize", "-", "&Close", "-", "&About Tester..."));
  EXPECT_THAT(Texts(*GetSystemMenu(window_.Handle(), true)), ElementsAre("Mi&nimize", "-", "&Close"));

  TreeWindow plain{"plain"};
  ASSERT_TRUE(plain.CreateTop(Rect{0, 0, 50, 50}, WS_POPUP | WS_SYSMENU));
  EXPECT_THAT(Texts(*GetSystemMenu(plain.Handle())), ElementsAre("&Close"));
  TreeWindow none{"none"};
  ASSERT_TRUE(none.CreateTop(Rect{0, 0, 50, 50}, WS_POPUP));
  EXPECT_EQ(GetSystemMenu(none.Handle()), nullptr) << "no WS_SYSMENU, no system menu";
  EXPECT_EQ(GetSystemMenu(field_.Handle()), nullptr) << "child windows have none";
  EXPECT_EQ(GetSystemMenu(0), nullptr);
}

TEST_F(SystemMenuTest, ARightClickOnTheCaptionOpensItWhereTheButtonWasLetGoAndPostsTheChoice) {
  pick_ = "&About Tester...";
  RightClick({300, 95});
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_THAT(opened_[0].items, ElementsAre("Mi&nimize", "-", "&Close", "-", "&About Tester..."));
  EXPECT_EQ(opened_[0].at, (Point{300, 95}));
  EXPECT_EQ(opened_[0].owner, window_.Handle());
  EXPECT_FALSE(opened_[0].fromKeyboard);
  // Posted: the About box runs once the menu has gone, from the loop.
  EXPECT_TRUE(commands_.empty());
  Pump();
  EXPECT_THAT(commands_, ElementsAre(static_cast<WParam>(kAboutCommand)));

  // Below the caption, and on a control, a right-click opens nothing.
  RightClick({300, 300});
  RightClick({150, 160});
  Pump();
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(SystemMenuTest, AltSpaceOpensItFromAnyControlAtTheWindowsCorner) {
  SetFocus(field_.Handle());
  AltSpace();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].at, (Point{100, 80}));
  EXPECT_EQ(opened_[0].owner, window_.Handle());
  EXPECT_TRUE(opened_[0].fromKeyboard);
  EXPECT_EQ(GetFocus(), field_.Handle());

  // Space alone is a key like any other.
  RouteKey(VK_SPACE, true);
  RouteKey(VK_SPACE, false);
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(SystemMenuTest, KeysHeldWithAltComeAsSystemKeysUnlessCtrlIsHeldToo) {
  Journal journal;
  TreeWindow keys{"keys", &journal};
  ASSERT_TRUE(keys.CreateChild(window_, Rect{20, 100, 60, 120}));
  SetFocus(keys.Handle());
  const std::vector<MessageId> kKeys{WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
  RouteKey('A', true);
  RouteKey('A', false);
  RouteKey(VK_MENU, true);
  RouteKey('A', true);
  RouteKey('A', false);
  RouteKey(VK_CONTROL, true);
  RouteKey('A', true);
  RouteKey('A', false);
  RouteKey(VK_CONTROL, false);
  RouteKey(VK_MENU, false);
  EXPECT_THAT(journal.Messages("keys", kKeys),
              ElementsAre(WM_KEYDOWN, WM_KEYUP,                        // A
                          WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP,     // Alt, Alt+A
                          WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_SYSKEYUP,  // Ctrl+Alt+A, Ctrl let go
                          WM_SYSKEYUP));                                 // Alt let go
}

TEST_F(SystemMenuTest, ItsMinimizeAndCloseItemsDoWhatTheySay) {
  pick_ = "Mi&nimize";
  RightClick({300, 90});
  Pump();
  EXPECT_TRUE(IsIconic(window_.Handle()));
  EXPECT_TRUE(IsWindow(window_.Handle()));
  // A minimised window can only be restored: its Minimize is greyed.
  opened_.clear();
  pick_ = "";
  SendMessage(window_.Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_FALSE(IsSelectableMenuItem(GetSystemMenu(window_.Handle())->Items()[0]));
  ShowWindow(window_.Handle(), SW_RESTORE);

  pick_ = "&Close";
  RightClick({300, 90});
  Pump();
  EXPECT_FALSE(window_.IsCreated()) << "Close sent WM_CLOSE, whose default destroys the window";
}

TEST_F(SystemMenuTest, WithoutATrackerNothingOpens) {
  SetMenuTracker(nullptr);
  EXPECT_FALSE(TrackSystemMenu(window_.Handle(), {120, 90}, false));
  TreeWindow none{"none"};
  ASSERT_TRUE(none.CreateTop(Rect{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
  EXPECT_FALSE(TrackSystemMenu(none.Handle(), {10, 10}, false));
}

}  // namespace
