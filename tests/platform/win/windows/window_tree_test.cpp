/*
 * Tests the window tree: creation, placement, visibility, destruction, z-order, text, enabling and
 * class registration. Each test creates windows through TreeWindow, which records every message it
 * receives in a shared Journal. The test then filters that journal by message id, or traces it as
 * name and id, and compares the order. Geometry is checked through GetWindowRect and related
 * calls, so both the messages sent and the state they leave behind are checked.
 */
#include "platform/win/windows/window_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace win;

// Messages outside this list are dropped from the filtered journal, so paint and activation
// traffic do not disturb the expected orders.
const std::vector<MessageId> kPlacement{WM_CREATE,     WM_SIZE,           WM_MOVE,       WM_SHOWWINDOW,
                                        WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_DESTROY, WM_NCDESTROY};

// The journal is declared before the dialog, so the dialog is destroyed first and its destruction
// messages still land in a live journal.
class WindowTreeTest : public ::testing::Test {
 protected:
  Journal journal_;
  TreeWindow dialog_{"dialog", &journal_};
};

TEST_F(WindowTreeTest, CreatingAVisibleWindowSendsCreateSizeMoveThenShows) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{100, 50, 500, 350}));
  EXPECT_THAT(journal_.Messages("dialog", kPlacement),
              ElementsAre(WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED));
  const auto& e = journal_.entries;
  auto size = std::find_if(e.begin(), e.end(), [](auto& x) { return x.message == WM_SIZE; });
  // Width is 500-100 = 400 and height is 350-50 = 300; the low word carries the width and the high
  // word the height.
  EXPECT_EQ(size->lParam, static_cast<LParam>(MakeLong(400, 300)));
  EXPECT_TRUE(IsWindowVisible(dialog_.Handle()));
  EXPECT_EQ(GetWindowRect(dialog_.Handle()), (Rect{100, 50, 500, 350}));
}

// Visibility is applied only after WM_CREATE returns, so the handler sees a hidden window.
TEST_F(WindowTreeTest, WindowIsNotVisibleWhileHandlingCreate) {
  bool visible_in_create = true;
  dialog_.handler = [&](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_CREATE) visible_in_create = IsWindowVisible(dialog_.Handle());
    return std::nullopt;
  };
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 10, 10}));
  EXPECT_FALSE(visible_in_create);
}

TEST_F(WindowTreeTest, MovingSendsChangingChangedThenMoveAndSizeForWhatChanged) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 200, 100}));
  struct Case {
    Rect to;
    std::vector<MessageId> expected;
  };
  // The cases run in turn from the 200 by 100 window at the origin. The first moves only; the
  // second keeps the origin and grows; the third changes both. The fourth repeats the third's
  // rect, so only the changing and changed pair is sent, with no WM_MOVE or WM_SIZE.
  const Case cases[] = {
      {{10, 20, 210, 120}, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
      {{10, 20, 300, 150}, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}},
      {{0, 0, 10, 10}, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
      {{0, 0, 10, 10}, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
  };
  for (const Case& c : cases) {
    journal_.Clear();
    // MoveWindow takes width and height, not right and bottom.
    ASSERT_TRUE(MoveWindow(dialog_.Handle(), c.to.left, c.to.top, c.to.Width(), c.to.Height()));
    EXPECT_EQ(journal_.Messages("dialog", kPlacement), c.expected);
    EXPECT_EQ(GetWindowRect(dialog_.Handle()), c.to);
  }
}

TEST_F(WindowTreeTest, PositionChangingHandlerDecidesWhereTheWindowGoes) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 200, 100}));
  // A docked panel keeps to its host's edge whatever it is asked.
  dialog_.handler = [](MessageId m, WParam, LParam l) -> std::optional<LResult> {
    // Only x is overwritten, so the requested y and size stand: 500,60 with size 200 by 100 gives
    // (500, 60, 700, 160).
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WindowPos*>(l)->x = 500;
    return std::nullopt;
  };
  MoveWindow(dialog_.Handle(), 40, 60, 200, 100);
  EXPECT_EQ(GetWindowRect(dialog_.Handle()), (Rect{500, 60, 700, 160}));
  // The search runs from the end because creation also sent a WM_MOVE; the last one must carry the
  // adjusted point.
  const auto& last_move = *std::find_if(journal_.entries.rbegin(), journal_.entries.rend(),
                                        [](auto& x) { return x.message == WM_MOVE; });
  EXPECT_EQ(PointFromParam(last_move.lParam), (Point{500, 60}));
}

// ShowWindow returns the previous visibility. Hiding a hidden window returns false and sends
// nothing. The first show returns false, the second returns true and sends nothing, and the hide
// returns true, so exactly two message triples appear.
TEST_F(WindowTreeTest, ShowingOrHidingSendsMessagesOnlyWhenVisibilityChanges) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 50, 50}, WS_POPUP));
  EXPECT_FALSE(ShowWindow(dialog_.Handle(), SW_HIDE));
  EXPECT_THAT(journal_.Messages("dialog", {WM_SHOWWINDOW}), IsEmpty());

  EXPECT_FALSE(ShowWindow(dialog_.Handle(), SW_SHOW));
  EXPECT_TRUE(ShowWindow(dialog_.Handle(), SW_SHOW));
  EXPECT_TRUE(ShowWindow(dialog_.Handle(), SW_HIDE));
  EXPECT_THAT(journal_.Messages("dialog", {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
              ElementsAre(WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SHOWWINDOW,
                          WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED));
  EXPECT_FALSE(IsWindowVisible(dialog_.Handle()));
}

// Child rects are relative to the parent's client. The button sits at 100+10+5 = 115 and 100+20+5
// = 125, and its size is 20 by 10, so it ends at (135, 135). The button has WS_VISIBLE but counts
// as visible only once the dialog is shown.
TEST_F(WindowTreeTest, ChildIsVisibleOnlyWithItsParentAndPlacedInParentClientCoordinates) {
  TreeWindow panel("panel", &journal_);
  TreeWindow button("button", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{100, 100, 400, 300}, WS_POPUP));
  ASSERT_TRUE(panel.CreateChild(dialog_, Rect{10, 20, 110, 120}));
  ASSERT_TRUE(button.CreateChild(panel, Rect{5, 5, 25, 15}, WS_VISIBLE, 1042));

  EXPECT_FALSE(IsWindowVisible(button.Handle()));
  ShowWindow(dialog_.Handle(), SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(button.Handle()));
  EXPECT_EQ(GetWindowRect(button.Handle()), (Rect{115, 125, 135, 135}));
  EXPECT_EQ(GetWindowRectInParent(button.Handle()), (Rect{5, 5, 25, 15}));
  EXPECT_EQ(ScreenToClient(button.Handle(), Point{120, 130}), (Point{5, 5}));
  EXPECT_EQ(GetDlgItem(panel.Handle(), 1042), button.Handle());
  // GetDlgItem searches only direct children, so the grandchild's id is not found from the dialog.
  EXPECT_EQ(GetDlgItem(dialog_.Handle(), 1042), 0u);
  EXPECT_TRUE(IsChild(dialog_.Handle(), button.Handle()));
  EXPECT_EQ(GetTopLevel(button.Handle()), dialog_.Handle());
}

TEST_F(WindowTreeTest, ChildOfAWindowThatIsNotCreatedIsRefused) {
  TreeWindow orphan("orphan");
  // The dialog has not been created in this test, so there is no parent handle to attach to.
  EXPECT_FALSE(orphan.CreateChild(dialog_, Rect{0, 0, 10, 10}));
  EXPECT_FALSE(orphan.IsCreated());
}

TEST_F(WindowTreeTest, CreateAnsweredWithMinusOneFailsAndDestroysTheWindow) {
  dialog_.handler = [](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_FALSE(dialog_.CreateTop(Rect{0, 0, 10, 10}));
  EXPECT_FALSE(dialog_.IsCreated());
  // A -1 answer to WM_CREATE still sends both destroy messages, and no size, move or show follows.
  EXPECT_THAT(journal_.Messages("dialog", kPlacement), ElementsAre(WM_CREATE, WM_DESTROY, WM_NCDESTROY));
}

TEST_F(WindowTreeTest, DestroyGoesDownWithDestroyAndUpWithNcDestroy) {
  TreeWindow panel("panel", &journal_);
  TreeWindow button("button", &journal_);
  TreeWindow popup("popup", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 300, 200}));
  ASSERT_TRUE(panel.CreateChild(dialog_, Rect{0, 0, 100, 100}));
  ASSERT_TRUE(button.CreateChild(panel, Rect{0, 0, 10, 10}));
  ASSERT_TRUE(popup.CreateTop(Rect{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE, button.Handle()));
  // The popup was given a child as owner, and ownership resolves to that child's top-level.
  EXPECT_EQ(GetOwner(popup.Handle()), dialog_.Handle());
  const WindowHandle old_handle = dialog_.Handle();
  journal_.Clear();

  ASSERT_TRUE(DestroyWindow(dialog_.Handle()));
  // The owned popup is destroyed first and completely. Then WM_DESTROY goes from the dialog down
  // to its children, and WM_NCDESTROY comes back up from the deepest child to the dialog.
  EXPECT_THAT(journal_.Trace({WM_DESTROY, WM_NCDESTROY}),
              ElementsAre("popup:2", "popup:130", "dialog:2", "panel:2", "button:2", "button:130", "panel:130",
                          "dialog:130"));
  EXPECT_FALSE(dialog_.IsCreated());
  EXPECT_FALSE(popup.IsCreated());
  EXPECT_FALSE(button.IsCreated());
  // The old handle is retired; the object lives on with a new one.
  EXPECT_FALSE(IsWindow(old_handle));
  EXPECT_FALSE(PostMessage(old_handle, WM_USER, 0, 0));
  EXPECT_NE(dialog_.Handle(), old_handle);
  EXPECT_TRUE(dialog_.CreateTop(Rect{0, 0, 10, 10}));
}

TEST_F(WindowTreeTest, DestroyedChildObjectLeavesItsParent) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 300, 200}));
  auto child = std::make_unique<TreeWindow>("child", &journal_);
  ASSERT_TRUE(child->CreateChild(dialog_, Rect{0, 0, 10, 10}));
  EXPECT_EQ(GetChildren(dialog_.Handle()).size(), 1u);
  // Deleting the object destroys its window and removes it from the parent's child list.
  child.reset();
  EXPECT_THAT(GetChildren(dialog_.Handle()), IsEmpty());
  EXPECT_THAT(journal_.Messages("child", {WM_DESTROY, WM_NCDESTROY}), ElementsAre(WM_DESTROY, WM_NCDESTROY));
}

TEST_F(WindowTreeTest, WindowThatDeletesItselfOnNcDestroyIsSafe) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 300, 200}));
  auto* child = new TreeWindow("child");
  // The handler deletes its own object inside WM_NCDESTROY, so the destroy walk must not use the
  // object after that message returns.
  child->handler = [child](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m != WM_NCDESTROY) return std::nullopt;
    delete child;
    return 0;
  };
  ASSERT_TRUE(child->CreateChild(dialog_, Rect{0, 0, 10, 10}));
  EXPECT_TRUE(DestroyWindow(dialog_.Handle()));
  EXPECT_FALSE(dialog_.IsCreated());
}

TEST_F(WindowTreeTest, NewChildrenGoBelowTheirElderSiblings) {
  TreeWindow first("first");
  TreeWindow second("second");
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 100}));
  ASSERT_TRUE(first.CreateChild(dialog_, Rect{0, 0, 10, 10}));
  ASSERT_TRUE(second.CreateChild(dialog_, Rect{0, 0, 10, 10}));
  // Children are listed top first in z-order, and each new child goes below those already there.
  EXPECT_THAT(GetChildren(dialog_.Handle()), ElementsAre(first.Handle(), second.Handle()));
  SetWindowPos(second.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_THAT(GetChildren(dialog_.Handle()), ElementsAre(second.Handle(), first.Handle()));
  // Inserting after first puts second directly below it, which restores the creation order.
  SetWindowPos(second.Handle(), first.Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_THAT(GetChildren(dialog_.Handle()), ElementsAre(first.Handle(), second.Handle()));
}

TEST_F(WindowTreeTest, OwnedPopupsStayAboveTheirOwnerAndTopmostAboveAll) {
  TreeWindow other("other");
  TreeWindow popup("popup");
  TreeWindow pinned("pinned");
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 100}));
  ASSERT_TRUE(pinned.CreateTop(Rect{0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, 0, WS_EX_TOPMOST));
  ASSERT_TRUE(popup.CreateTop(Rect{0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, dialog_.Handle()));
  ASSERT_TRUE(other.CreateTop(Rect{0, 0, 10, 10}));
  // Created in order dialog, pinned, popup, other: the topmost window is above all, the newest
  // window is above older ones, and the owned popup sits right above its owner.
  EXPECT_THAT(GetTopLevelWindows(), ElementsAre(pinned.Handle(), other.Handle(), popup.Handle(), dialog_.Handle()));
  BringWindowToTop(dialog_.Handle());
  // Raising the owner lifts its popup with it, but both stay below the topmost window.
  EXPECT_THAT(GetTopLevelWindows(), ElementsAre(pinned.Handle(), popup.Handle(), dialog_.Handle(), other.Handle()));
}

TEST_F(WindowTreeTest, TextGoesThroughTheWindowsOwnHandling) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 10, 10}));
  // The initial text is the name TreeWindow was given.
  EXPECT_EQ(GetWindowText(dialog_.Handle()), "dialog");
  EXPECT_TRUE(SetWindowText(dialog_.Handle(), "Quorvix 5.4.2"));
  EXPECT_EQ(GetWindowText(dialog_.Handle()), "Quorvix 5.4.2");

  // A static that keeps its text to itself.
  std::string kept;
  dialog_.handler = [&](MessageId m, WParam, LParam l) -> std::optional<LResult> {
    if (m == WM_SETTEXT) {
      kept = reinterpret_cast<const char*>(l);
      return 0;
    }
    return std::nullopt;
  };
  // SetWindowText goes through WM_SETTEXT. A handler that answers 0 makes it return false, and the
  // stored text stays as it was.
  EXPECT_FALSE(SetWindowText(dialog_.Handle(), "First\nSecond"));
  EXPECT_EQ(kept, "First\nSecond");
  EXPECT_EQ(GetWindowText(dialog_.Handle()), "Quorvix 5.4.2");
}

TEST_F(WindowTreeTest, EnableSendsEnableOnChangeAndReportsThePreviousState) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 10, 10}));
  // The return value is true only when the window was already disabled. Disabling twice gives
  // false then true, and enabling gives true. WM_ENABLE is sent only for the two real changes.
  EXPECT_FALSE(EnableWindow(dialog_.Handle(), false));
  EXPECT_TRUE(EnableWindow(dialog_.Handle(), false));
  EXPECT_FALSE(IsWindowEnabled(dialog_.Handle()));
  EXPECT_TRUE(EnableWindow(dialog_.Handle(), true));
  EXPECT_THAT(journal_.Messages("dialog", {WM_ENABLE}), ElementsAre(WM_ENABLE, WM_ENABLE));
  EXPECT_TRUE(IsWindowEnabled(dialog_.Handle()));
}

TEST_F(WindowTreeTest, ClassesGiveDoubleClicksAndBackgrounds) {
  // Classes live for the process: a name of this run's own.
  static int runs = 0;
  // Registered classes outlive the test, so the counter gives each run in the process a new name.
  const std::string name = "SkComboWindowClass" + std::to_string(++runs);
  std::string other_case = name;
  for (char& c : other_case) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(RegisterWindowClass(WindowClass{name, CS_DBLCLKS | CS_SAVEBITS, RGB(1, 2, 3)}));
  // Class names are compared without case, so the lowercase copy is refused as a duplicate, yet
  // finding by it returns the first registration's style and background.
  EXPECT_FALSE(RegisterWindowClass(WindowClass{other_case, 0, std::nullopt}));
  auto found = FindWindowClass(other_case);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->style, CS_DBLCLKS | CS_SAVEBITS);
  EXPECT_EQ(found->background, RGB(1, 2, 3));
  dialog_.class_name = name;
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 10, 10}));
  EXPECT_EQ(GetClassName(dialog_.Handle()), name);
}

}  // namespace
