#include "platform/win/windows/move_loop.h"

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

const std::vector<MessageId> kDrag{WM_ENTERSIZEMOVE, WM_MOVING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                   WM_MOVE, WM_EXITSIZEMOVE, WM_LBUTTONUP, WM_MOUSEMOVE, WM_NCMOUSEMOVE};

// A caption-less panel at (100, 100)-(300, 250) whose top 20 pixels answer
// HTCAPTION, the rest is client area.
class MoveLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplayBackend(std::make_shared<HeadlessBackend>());
    panel_.handler = [this](MessageId message, WParam, LParam lParam) -> std::optional<LResult> {
      if (message == WM_NCHITTEST) {
        const Point at = PointFromParam(lParam);
        return at.y < GetWindowRect(panel_.Handle()).top + 20 ? HTCAPTION : HTCLIENT;
      }
      if (message == WM_MOVING && moving) moving(*reinterpret_cast<Rect*>(lParam));
      return std::nullopt;
    };
    ASSERT_TRUE(panel_.CreateTop(Rect{100, 100, 300, 250}));
    journal_.Clear();
  }
  void TearDown() override {
    RouteMouseButton(GetCursorPos(), MouseButton::kLeft, false);
    SetDisplayBackend(nullptr);
  }

  std::function<void(Rect&)> moving;
  Journal journal_;
  TreeWindow panel_{"panel", &journal_};
};

TEST_F(MoveLoopTest, CaptionDragSendsTheMoveMessagesInOrder) {
  RouteMouseButton(Point{150, 110}, MouseButton::kLeft, true);
  EXPECT_TRUE(IsInMoveLoop());
  RouteMouseMove(Point{160, 115});
  RouteMouseButton(Point{160, 115}, MouseButton::kLeft, false);

  EXPECT_THAT(journal_.Messages("panel", kDrag),
              ElementsAre(WM_ENTERSIZEMOVE, WM_MOVING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE,
                          WM_EXITSIZEMOVE));
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{110, 105, 310, 255}));
  EXPECT_FALSE(IsInMoveLoop());
}

TEST_F(MoveLoopTest, MovingSeesTheProposedRectAndItsChangeIsApplied) {
  std::vector<Rect> proposed;
  // Keep the panel on one row, as a companion docked to a side would.
  moving = [&](Rect& r) {
    proposed.push_back(r);
    r = r.Offset(0, 100 - r.top);
  };
  RouteMouseButton(Point{150, 110}, MouseButton::kLeft, true);
  RouteMouseMove(Point{170, 140});
  RouteMouseMove(Point{190, 160});
  RouteMouseButton(Point{190, 160}, MouseButton::kLeft, false);

  // Proposals follow the cursor from where the drag started, not from
  // where the handler last put the window.
  EXPECT_THAT(proposed, ElementsAre(Rect{120, 130, 320, 280}, Rect{140, 150, 340, 300}));
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{140, 100, 340, 250}));
  // WM_MOVE carries the adjusted place.
  for (const auto& e : journal_.entries) {
    if (e.message == WM_MOVE) {
      EXPECT_EQ(PointFromParam(e.lParam).y, 100);
    }
  }
}

TEST_F(MoveLoopTest, BodyPressForwardedAsCaptionPressDrags) {
  // What the programs' windows do with a press on their body.
  panel_.handler = [this](MessageId message, WParam, LParam lParam) -> std::optional<LResult> {
    if (message == WM_LBUTTONDOWN) {
      // The point is the client one; the drag goes by the cursor anyway.
      SendMessage(panel_.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return 0;
    }
    return std::nullopt;
  };
  RouteMouseButton(Point{200, 200}, MouseButton::kLeft, true);
  RouteMouseMove(Point{195, 230});
  RouteMouseButton(Point{195, 230}, MouseButton::kLeft, false);
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{95, 130, 295, 280}));
  EXPECT_THAT(journal_.Messages("panel", {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
              ElementsAre(WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE));
}

TEST_F(MoveLoopTest, ClientPressOrReleasedButtonDoesNotDrag) {
  RouteMouseButton(Point{150, 200}, MouseButton::kLeft, true);
  EXPECT_FALSE(IsInMoveLoop());
  RouteMouseMove(Point{170, 220});
  RouteMouseButton(Point{170, 220}, MouseButton::kLeft, false);
  // A caption press posted late, after the button went up, starts nothing.
  SendMessage(panel_.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
  EXPECT_FALSE(IsInMoveLoop());
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{100, 100, 300, 250}));
  EXPECT_THAT(journal_.Messages("panel", {WM_ENTERSIZEMOVE, WM_MOVING}), IsEmpty());
}

TEST_F(MoveLoopTest, WindowDestroyedWhileDraggedEndsTheDrag) {
  moving = [&](Rect&) { DestroyWindow(panel_.Handle()); };
  RouteMouseButton(Point{150, 110}, MouseButton::kLeft, true);
  RouteMouseMove(Point{160, 120});
  EXPECT_FALSE(IsInMoveLoop());
  // The release finds nothing under the cursor any more.
  EXPECT_FALSE(RouteMouseButton(Point{160, 120}, MouseButton::kLeft, false));
}

}  // namespace
