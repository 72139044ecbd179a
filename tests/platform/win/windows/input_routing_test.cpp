/*
 * Checks how mouse, wheel and key input are routed into a tree of windows on the headless backend:
 * hit-testing, client coordinates, capture, double clicks, disabled and shaped windows, focus and
 * the message loop's filter. SetUp builds a dialog with five controls, and every window writes to
 * one journal, which Last searches from the newest entry. TearDown releases capture and focus and
 * removes the filter before the backend goes. Screen points below are the dialog's origin (100,
 * 100) plus client coordinates.
 */
#include "platform/win/windows/input_routing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace win;

// The mouse messages used to show that a window got no mouse input at all.
const std::vector<MessageId> kMouse{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                    WM_NCLBUTTONDOWN, WM_MOUSEWHEEL, WM_CAPTURECHANGED};

// A dialog at (100, 100), 200 x 150, with controls:
//   button   (10, 10)-(60, 40)
//   disabled (70, 10)-(120, 40), disabled
//   hidden   (130, 10)-(180, 40), not visible
//   panel    (10, 60)-(110, 140) holding inner (10, 10)-(50, 50)
class InputRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplayBackend(std::make_shared<HeadlessBackend>());
    ASSERT_TRUE(dialog_.CreateTop(Rect{100, 100, 300, 250}));
    ASSERT_TRUE(button_.CreateChild(dialog_, Rect{10, 10, 60, 40}));
    ASSERT_TRUE(disabled_.CreateChild(dialog_, Rect{70, 10, 120, 40}, WS_VISIBLE | WS_DISABLED));
    ASSERT_TRUE(hidden_.CreateChild(dialog_, Rect{130, 10, 180, 40}, 0));
    ASSERT_TRUE(panel_.CreateChild(dialog_, Rect{10, 60, 110, 140}));
    ASSERT_TRUE(inner_.CreateChild(panel_, Rect{10, 10, 50, 50}));
    journal_.Clear();
  }
  void TearDown() override {
    ReleaseCapture();
    SetFocus(0);
    MessageLoop::ForCurrentThread().SetMessageFilter(nullptr);
    SetDisplayBackend(nullptr);
  }
  void Click(Point at) {
    RouteMouseButton(at, MouseButton::kLeft, true);
    RouteMouseButton(at, MouseButton::kLeft, false);
  }
  // Searches from the newest entry; a window with no entries yields an empty default entry.
  const Journal::Entry& Last(const std::string& window) const {
    for (auto it = journal_.entries.rbegin(); it != journal_.entries.rend(); ++it)
      if (it->window == window) return *it;
    static Journal::Entry none{};
    return none;
  }

  Journal journal_;
  TreeWindow dialog_{"dialog", &journal_};
  TreeWindow button_{"button", &journal_};
  TreeWindow disabled_{"disabled", &journal_};
  TreeWindow hidden_{"hidden", &journal_};
  TreeWindow panel_{"panel", &journal_};
  TreeWindow inner_{"inner", &journal_};
};

TEST_F(InputRoutingTest, PointFindsTheDeepestVisibleEnabledWindow) {
  struct Case {
    Point at;
    const TreeWindow* expected;
  };
  // Screen minus (100, 100) gives dialog client coordinates. (110, 110) is the button's top-left
  // corner and hits it, while (160, 140) is its bottom-right corner and misses, so only left and
  // top edges belong to a window. (125, 175) is panel (15, 15), inside inner; (115, 165) is panel
  // (5, 5), outside it.
  const Case cases[] = {
      {{115, 115}, &button_},   {{110, 110}, &button_},  {{160, 140}, &dialog_},  // right of button
      {{175, 115}, &dialog_},   // disabled child: its parent
      {{235, 115}, &dialog_},   // hidden child: its parent
      {{125, 175}, &inner_},    {{115, 165}, &panel_},   {{299, 249}, &dialog_},
      {{300, 250}, nullptr},    {{99, 120}, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowFromPoint(c.at), c.expected ? c.expected->Handle() : 0) << c.at.x << "," << c.at.y;
}

TEST_F(InputRoutingTest, ClicksCarryClientCoordinatesAndButtonState) {
  // The button's screen origin is (110, 110), so (115, 118) arrives as (5, 8).
  EXPECT_TRUE(RouteMouseButton(Point{115, 118}, MouseButton::kLeft, true));
  EXPECT_EQ(Last("button").message, WM_LBUTTONDOWN);
  EXPECT_EQ(PointFromParam(Last("button").lParam), (Point{5, 8}));
  EXPECT_EQ(Last("button").wParam, MK_LBUTTON);
  // Without capture the move goes to the window under the point, not the pressed button, and
  // wParam still shows the left button held. Inner's origin is (120, 170), so (130, 170) is inner
  // (10, 0).
  EXPECT_TRUE(RouteMouseMove(Point{130, 170}));
  EXPECT_EQ(Last("inner").message, WM_MOUSEMOVE);
  EXPECT_EQ(Last("inner").wParam, MK_LBUTTON);
  EXPECT_TRUE(RouteMouseButton(Point{130, 170}, MouseButton::kLeft, false));
  EXPECT_EQ(Last("inner").message, WM_LBUTTONUP);
  // After the release, wParam no longer carries MK_LBUTTON.
  EXPECT_EQ(Last("inner").wParam, 0u);
  EXPECT_EQ(PointFromParam(Last("inner").lParam), (Point{10, 0}));
}

TEST_F(InputRoutingTest, HitTestAnswersDecideWhoGetsTheMouse) {
  // A transparent overlay passes the mouse to what lies beneath.
  inner_.handler = [](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  };
  // The body of the dialog drags it like a caption.
  dialog_.handler = [](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_NCHITTEST) return HTCAPTION;
    return std::nullopt;
  };
  // With inner transparent to hit-testing, the point falls through to the panel beneath it.
  EXPECT_EQ(WindowFromPoint(Point{125, 175}), panel_.Handle());
  // (250, 200) is dialog (150, 100), right of the panel, so the dialog's HTCAPTION answer applies
  // there.
  RouteMouseButton(Point{250, 200}, MouseButton::kLeft, true);
  // The caption press is followed by the start of a drag (move_loop.h).
  auto press = std::find_if(journal_.entries.rbegin(), journal_.entries.rend(), [](const Journal::Entry& e) {
    return e.window == "dialog" && e.message == WM_NCLBUTTONDOWN;
  });
  // The press is looked up from the end; its lParam keeps the screen point rather than client
  // coordinates.
  if (press != journal_.entries.rend()) {
    EXPECT_EQ(press->wParam, static_cast<WParam>(HTCAPTION));
    EXPECT_EQ(PointFromParam(press->lParam), (Point{250, 200}));
  } else {
    ADD_FAILURE() << "no WM_NCLBUTTONDOWN reached the dialog";
  }
  // Releases the button so it is not left held for later tests.
  RouteMouseButton(Point{250, 200}, MouseButton::kLeft, false);
}

TEST_F(InputRoutingTest, CaptureTakesTheMouseWhereverItIs) {
  // SetCapture returns the previous holder, none here.
  EXPECT_EQ(SetCapture(button_.Handle()), 0u);
  EXPECT_TRUE(RouteMouseMove(Point{50, 60}));  // outside every window
  EXPECT_EQ(Last("button").message, WM_MOUSEMOVE);
  // Measured from the button's origin (110, 110), the outside point (50, 60) becomes (-60, -50).
  EXPECT_EQ(PointFromParam(Last("button").lParam), (Point{-60, -50}));
  // The press over inner also goes to the capture holder.
  EXPECT_TRUE(RouteMouseButton(Point{130, 170}, MouseButton::kLeft, true));
  EXPECT_EQ(Last("button").message, WM_LBUTTONDOWN);
  EXPECT_THAT(journal_.Messages("inner", kMouse), IsEmpty());

  // The old holder is told with WM_CAPTURECHANGED, whose lParam names the new holder;
  // ReleaseCapture sends the same message to the holder it ends.
  EXPECT_EQ(SetCapture(inner_.Handle()), button_.Handle());
  EXPECT_EQ(Last("button").message, WM_CAPTURECHANGED);
  EXPECT_EQ(Last("button").lParam, static_cast<LParam>(inner_.Handle()));
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(Last("inner").message, WM_CAPTURECHANGED);
  EXPECT_EQ(GetCapture(), 0u);
  // Without capture, a point outside every window has no target, so the move returns false.
  EXPECT_FALSE(RouteMouseMove(Point{50, 60}));

  // Destroying the holder ends the capture.
  SetCapture(inner_.Handle());
  // Only the window is destroyed here; inner_'s destructor checks IsCreated before destroying it
  // again.
  DestroyWindow(inner_.Handle());
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(InputRoutingTest, SecondQuickPressIsADoubleClickOnlyWhenTheClassAsks) {
  // The default class lacks CS_DBLCLKS, so two quick presses 1 px apart stay two WM_LBUTTONDOWNs.
  Click(Point{115, 115});
  Click(Point{116, 115});
  EXPECT_THAT(journal_.Messages("button", {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONDOWN));

  RegisterWindowClass(WindowClass{"InputTestDoubleClicks", CS_DBLCLKS, std::nullopt});
  TreeWindow list("list", &journal_);
  list.class_name = "InputTestDoubleClicks";
  // The list's client rectangle (130, 60)-(190, 140) is (230, 160)-(290, 240) on screen, so the
  // clicks below land inside it.
  ASSERT_TRUE(list.CreateChild(dialog_, Rect{130, 60, 190, 140}));
  // Four quick presses pair off: a press after a double click starts a new pair, giving down,
  // double, down, double.
  Click(Point{240, 170});
  Click(Point{241, 171});
  Click(Point{241, 171});
  Click(Point{241, 171});
  EXPECT_THAT(journal_.Messages("list", {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK));
  // Too far from the first press: two single presses.
  journal_.Clear();
  Click(Point{240, 170});
  Click(Point{250, 170});
  EXPECT_THAT(journal_.Messages("list", {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONDOWN));
}

TEST_F(InputRoutingTest, DisabledTopLevelWindowTakesNoInput) {
  // With the dialog disabled, routing returns false and none of its windows, enabled or not, gets
  // mouse input.
  EnableWindow(dialog_.Handle(), false);
  EXPECT_FALSE(RouteMouseButton(Point{115, 115}, MouseButton::kLeft, true));
  EXPECT_FALSE(RouteMouseMove(Point{115, 115}));
  EXPECT_THAT(journal_.Messages("", kMouse), IsEmpty());
  // Releases the button pressed above so it is not left held.
  RouteMouseButton(Point{115, 115}, MouseButton::kLeft, false);

  // A popup above it still does.
  TreeWindow popup("popup", &journal_);
  // The popup is owned by the disabled dialog and covers (115, 115), yet it still takes the move.
  ASSERT_TRUE(popup.CreateTop(Rect{110, 110, 130, 130}, WS_POPUP | WS_VISIBLE, dialog_.Handle()));
  EXPECT_TRUE(RouteMouseMove(Point{115, 115}));
  EXPECT_EQ(Last("popup").message, WM_MOUSEMOVE);
}

TEST_F(InputRoutingTest, ShapedWindowTakesTheMouseOnlyInsideItsShape) {
  // The region is in window coordinates: (0, 0)-(100, 150) keeps screen x from 100 to 200, so
  // (115, 165) still finds the panel and (250, 200), cut off, finds nothing.
  SetWindowRgn(dialog_.Handle(), Region(Rect{0, 0, 100, 150}));
  EXPECT_EQ(WindowFromPoint(Point{115, 165}), panel_.Handle());
  EXPECT_EQ(WindowFromPoint(Point{250, 200}), 0u);
}

TEST_F(InputRoutingTest, KeysGoToTheFocusWindow) {
  // With no focus window the key goes nowhere and returns false; the release is routed too, so the
  // key is not recorded as held for later.
  EXPECT_FALSE(RouteKey(VK_RETURN, true));
  RouteKey(VK_RETURN, false);
  EXPECT_EQ(SetFocus(button_.Handle()), 0u);
  EXPECT_EQ(Last("button").message, WM_SETFOCUS);
  // Each side is told the other: the button's WM_KILLFOCUS names inner, and inner's WM_SETFOCUS
  // names the button.
  EXPECT_EQ(SetFocus(inner_.Handle()), button_.Handle());
  EXPECT_EQ(Last("button").message, WM_KILLFOCUS);
  EXPECT_EQ(Last("button").wParam, static_cast<WParam>(inner_.Handle()));
  EXPECT_EQ(Last("inner").wParam, static_cast<WParam>(button_.Handle()));

  EXPECT_TRUE(RouteKey(VK_SHIFT, true));
  EXPECT_TRUE(RouteKey(VK_LEFT, true));
  EXPECT_EQ(Last("inner").message, WM_KEYDOWN);
  EXPECT_EQ(Last("inner").wParam, VK_LEFT);
  // The 0x8000 bit of GetKeyState is set while Shift is held.
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_TRUE(RouteKey(VK_LEFT, true));  // held: a repeat
  // Bit 30 of lParam marks a key that was already down, which makes the second press a repeat.
  EXPECT_TRUE(Last("inner").lParam & (LParam{1} << 30));
  EXPECT_TRUE(RouteKey(VK_LEFT, false));
  EXPECT_EQ(Last("inner").message, WM_KEYUP);
  // RouteChar reaches the focus window as WM_CHAR, with the character in wParam.
  EXPECT_TRUE(RouteChar(U'7'));
  EXPECT_EQ(Last("inner").message, WM_CHAR);
  EXPECT_EQ(Last("inner").wParam, static_cast<WParam>('7'));
  RouteKey(VK_SHIFT, false);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(InputRoutingTest, UnhandledWheelGoesUpToTheParent) {
  // No window handles the wheel, so it passes from inner to panel to dialog; the delta sits in
  // wParam's high word and is read back as signed.
  EXPECT_TRUE(RouteMouseWheel(Point{125, 175}, -WHEEL_DELTA));
  EXPECT_EQ(Last("inner").message, WM_MOUSEWHEEL);
  EXPECT_EQ(Last("panel").message, WM_MOUSEWHEEL);
  EXPECT_EQ(Last("dialog").message, WM_MOUSEWHEEL);
  EXPECT_EQ(static_cast<std::int16_t>(HighWord(Last("dialog").wParam)), -WHEEL_DELTA);
}

TEST_F(InputRoutingTest, LoopFilterSeesInputFirstAndMayConsumeIt) {
  std::vector<MessageId> seen;
  // Returning true consumes a message, so only the Escape press is eaten and the button sees its
  // release but not its press; the filter captures seen by reference, which is why TearDown
  // removes it.
  MessageLoop::ForCurrentThread().SetMessageFilter([&](const PostedMessage& m) {
    seen.push_back(m.message);
    return m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE;
  });
  SetFocus(button_.Handle());
  RouteKey(VK_ESCAPE, true);
  RouteKey(VK_ESCAPE, false);
  EXPECT_THAT(seen, ElementsAre(WM_KEYDOWN, WM_KEYUP));
  EXPECT_THAT(journal_.Messages("button", {WM_KEYDOWN, WM_KEYUP}), ElementsAre(WM_KEYUP));

  // Posted messages pass the same filter.
  button_.Post(WM_USER + 5, 0, 0);
  // A posted message reaches the filter only when the loop pumps it.
  MessageLoop::ForCurrentThread().PumpWaiting();
  EXPECT_EQ(seen.back(), WM_USER + 5);
}

}  // namespace
