/*
 * Checks how a click, SetActiveWindow and destroying a window move activation and focus among a
 * dialog, its child control and a popup the dialog owns, on the headless backend. All three
 * windows write into one journal, so tests compare the order of messages across windows and the
 * wParam and lParam that name the other side. SetUp activates the dialog and focuses the combo
 * before creating the popup, then clears the journal, so each test starts from that state.
 */
#include "platform/win/windows/activation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace win;

// The messages whose order across windows decides activation; the click itself is expected last.
const std::vector<MessageId> kActivation{WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS,
                                         WM_SETFOCUS, WM_LBUTTONDOWN};

std::string Step(const std::string& window, MessageId message) { return window + ":" + std::to_string(message); }

// A dialog at (100, 100)-(400, 300) with a combo-like control, and a
// drop-down list it owns below the control, as a skinned combo opens it.
class ActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplayBackend(std::make_shared<HeadlessBackend>());
    ASSERT_TRUE(dialog_.CreateTop(Rect{100, 100, 400, 300}));
    ASSERT_TRUE(combo_.CreateChild(dialog_, Rect{10, 10, 110, 30}));
    SetActiveWindow(dialog_.Handle());
    SetFocus(combo_.Handle());
    ASSERT_TRUE(list_.CreateTop(Rect{110, 130, 210, 230}, WS_POPUP | WS_VISIBLE, dialog_.Handle(), WS_EX_TOOLWINDOW));
    journal_.Clear();
  }
  // A button a test left down is released first; then focus, activation and the backend are
  // cleared, so nothing reaches the next test.
  void TearDown() override {
    RouteMouseButton(GetCursorPos(), MouseButton::kLeft, false);
    SetFocus(0);
    SetActiveWindow(0);
    SetDisplayBackend(nullptr);
  }
  // Returns the first entry for that window and message, or nullptr when there is none.
  const Journal::Entry* Find(const std::string& window, MessageId message) const {
    for (const auto& e : journal_.entries)
      if (e.window == window && e.message == message) return &e;
    return nullptr;
  }

  Journal journal_;
  TreeWindow dialog_{"dialog", &journal_};
  TreeWindow combo_{"combo", &journal_};
  TreeWindow list_{"list", &journal_};
};

TEST_F(ActivationTest, ClickOnOwnedPopupActivatesAndFocusesItBeforeTheClick) {
  // (150, 150) lies inside the popup's (110, 130)-(210, 230), so the press goes to the popup, not
  // to the dialog beneath it.
  RouteMouseButton(Point{150, 150}, MouseButton::kLeft, true);

  EXPECT_THAT(journal_.Trace(kActivation),
              ElementsAre(Step("list", WM_MOUSEACTIVATE), Step("dialog", WM_NCACTIVATE), Step("dialog", WM_ACTIVATE),
                          Step("list", WM_NCACTIVATE), Step("list", WM_ACTIVATE), Step("combo", WM_KILLFOCUS),
                          Step("list", WM_SETFOCUS), Step("list", WM_LBUTTONDOWN)));
  // Each side is told who the other one is: the combo keeps its list open
  // when the focus goes into it.
  EXPECT_EQ(Find("dialog", WM_ACTIVATE)->wParam, WA_INACTIVE);
  EXPECT_EQ(Find("dialog", WM_ACTIVATE)->lParam, static_cast<LParam>(list_.Handle()));
  EXPECT_EQ(Find("list", WM_ACTIVATE)->wParam, WA_CLICKACTIVE);
  EXPECT_EQ(Find("list", WM_ACTIVATE)->lParam, static_cast<LParam>(dialog_.Handle()));
  EXPECT_EQ(Find("combo", WM_KILLFOCUS)->wParam, list_.Handle());
  EXPECT_EQ(Find("list", WM_SETFOCUS)->wParam, combo_.Handle());
  // After the click, activation, foreground and focus all sit on the popup.
  EXPECT_EQ(GetActiveWindow(), list_.Handle());
  EXPECT_EQ(GetForegroundWindow(), list_.Handle());
  EXPECT_EQ(GetFocus(), list_.Handle());
}

TEST_F(ActivationTest, DestroyingTheActivePopupGivesActivationAndFocusBackToItsOwner) {
  RouteMouseButton(Point{150, 150}, MouseButton::kLeft, true);
  RouteMouseButton(Point{150, 150}, MouseButton::kLeft, false);
  journal_.Clear();

  // Expected: the popup is deactivated before its owner activates, and focus moves to the dialog
  // before the popup gets WM_DESTROY.
  DestroyWindow(list_.Handle());

  EXPECT_THAT(journal_.Trace({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY}),
              ElementsAre(Step("list", WM_NCACTIVATE), Step("list", WM_ACTIVATE), Step("dialog", WM_NCACTIVATE),
                          Step("dialog", WM_ACTIVATE), Step("list", WM_KILLFOCUS), Step("dialog", WM_SETFOCUS),
                          Step("list", WM_DESTROY)));
  EXPECT_EQ(GetActiveWindow(), dialog_.Handle());
  EXPECT_EQ(GetFocus(), dialog_.Handle());
}

TEST_F(ActivationTest, PopupsThatRefuseActivationLeaveFocusWhereItIs) {
  struct Case {
    const char* name;
    std::optional<LResult> answer;  // to WM_MOUSEACTIVATE; none: default
    std::uint32_t exStyle;
    bool clickArrives;
  };
  // Each case refuses activation a different way; only the answer that also eats the click keeps
  // WM_LBUTTONDOWN from the popup.
  const Case cases[] = {
      {"no-activate answer", MA_NOACTIVATE, 0, true},
      {"no-activate-and-eat answer", MA_NOACTIVATEANDEAT, 0, false},
      {"WS_EX_NOACTIVATE style", std::nullopt, WS_EX_NOACTIVATE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Style and handler are set anew for every case, so one case's refusal does not carry into the
    // next.
    SetWindowExStyle(list_.Handle(), c.exStyle);
    // Answers WM_MOUSEACTIVATE with the case's value; std::nullopt falls through to the default
    // handling, which the third case leaves to WS_EX_NOACTIVATE.
    list_.handler = [&](MessageId message, WParam, LParam) -> std::optional<LResult> {
      if (message == WM_MOUSEACTIVATE) return c.answer;
      return std::nullopt;
    };
    journal_.Clear();
    RouteMouseButton(Point{150, 150}, MouseButton::kLeft, true);
    RouteMouseButton(Point{150, 150}, MouseButton::kLeft, false);
    EXPECT_EQ(GetActiveWindow(), dialog_.Handle());
    EXPECT_EQ(GetFocus(), combo_.Handle());
    EXPECT_THAT(journal_.Messages("", {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}), IsEmpty());
    EXPECT_EQ(journal_.Messages("list", {WM_LBUTTONDOWN}).size(), c.clickArrives ? 1u : 0u);
  }
}

TEST_F(ActivationTest, ClickInTheActiveWindowAsksNothing) {
  // (300, 250) is inside the dialog but right of the popup and outside the combo, and the dialog
  // is already active, so nothing is asked about activation.
  RouteMouseButton(Point{300, 250}, MouseButton::kLeft, true);
  RouteMouseButton(Point{300, 250}, MouseButton::kLeft, false);
  EXPECT_THAT(journal_.Messages("", {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}), IsEmpty());
  EXPECT_EQ(GetFocus(), combo_.Handle());
}

TEST_F(ActivationTest, SetActiveWindowOnAChildActivatesItsTopLevelAndZeroDeactivates) {
  // SetActiveWindow returns the window that was active before; on a child it activates the child's
  // top-level window, and since the dialog is already active no WM_ACTIVATE is sent.
  EXPECT_EQ(SetActiveWindow(combo_.Handle()), dialog_.Handle());
  EXPECT_EQ(GetActiveWindow(), dialog_.Handle());
  EXPECT_THAT(journal_.Messages("", {WM_ACTIVATE}), IsEmpty());

  // Zero deactivates and also clears the focus; an unknown handle returns 0.
  EXPECT_EQ(SetActiveWindow(0), dialog_.Handle());
  EXPECT_EQ(GetActiveWindow(), 0u);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_EQ(SetActiveWindow(424242), 0u);
}

}  // namespace
