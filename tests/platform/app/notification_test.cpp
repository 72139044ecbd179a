// WM_COMMAND / WM_NOTIFY / WM_CTLCOLOR* / WM_DRAWITEM from a child to its
// parent, and their reflection back to a child that handles its own.

#include <gtest/gtest.h>

#include "platform/app/button.h"
#include "platform/app/static_control.h"
#include "platform/win/drawing/paint.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

// A button that keeps its own clicks and answers its own colour request.
class SelfContainedButton : public Button {
 public:
  // Counts BN_CLICKED commands reflected back to this button; keepClicks decides whether they stop
  // here or go on to the parent.
  int reflectedClicks = 0;
  bool keepClicks = true;
  win::Brush brush = win::Brush::Solid(win::RGB(200, 0, 0));

 protected:
  bool OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) override {
    if (message == win::WM_COMMAND && win::HighWord(wParam) == BN_CLICKED) {
      ++reflectedClicks;
      return keepClicks;
    }
    if (IsCtlColorMessage(message)) {
      // The brush's address is returned as the result, so the brush must live as long as the
      // button that hands it out.
      result = reinterpret_cast<LResult>(&brush);
      return true;
    }
    return Button::OnReflected(message, wParam, lParam, result);
  }
};

class OwnerDrawn : public Button {
 public:
  int drawn = 0;
  bool drawHere = true;

 protected:
  bool DrawItem(const DrawItemInfo& info) override {
    // Returning false leaves the drawing undone here, and the parent then gets WM_DRAWITEM itself.
    if (!drawHere) return false;
    ++drawn;
    info.dc->FillRect(info.rect, win::RGB(0, 0, 255));
    return true;
  }
};

class NotificationTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dialog_.SetLayout(Layout({50, 50, 350, 250}, {
                                                     {1, "Button", {10, 10, 90, 34}, win::WS_VISIBLE, "plain"},
                                                     {2, "Button", {10, 40, 90, 64}, win::WS_VISIBLE, "own"},
                                                     {3, "Button", {10, 70, 90, 94}, win::WS_VISIBLE | BS_OWNERDRAW, ""},
                                                     {4, "Static", {100, 10, 200, 30}, win::WS_VISIBLE | win::SS_NOTIFY, "notify"},
                                                     {5, "Static", {100, 40, 200, 60}, win::WS_VISIBLE, "quiet"},
                                                 }));
    // Controls 2 and 3 are bound before the dialog is created, so the subclassed objects get
    // messages from creation onwards.
    dialog_.BindControl(2, own_);
    dialog_.BindControl(3, drawn_);
    ASSERT_TRUE(dialog_.CreateModeless());
    // The pump lets the first paint run, which the colour and owner-draw tests read back without
    // painting again.
    Pump();
  }

  RecordingDialog dialog_;
  SelfContainedButton own_;
  OwnerDrawn drawn_;
};

TEST_F(NotificationTest, AClickReachesTheParentAsACommand) {
  ClickWindow(dialog_.Item(1));
  EXPECT_EQ(dialog_.CountOf(1, BN_CLICKED), 1);
}

TEST_F(NotificationTest, AChildThatHandlesItsReflectedCommandKeepsItFromTheParent) {
  ClickWindow(dialog_.Item(2));
  EXPECT_EQ(own_.reflectedClicks, 1);
  // A handled reflection means the dialog records no command for control 2; once keepClicks is
  // false, the same click reaches the dialog too.
  EXPECT_EQ(dialog_.CountOf(2, BN_CLICKED), 0);
  own_.keepClicks = false;
  ClickWindow(dialog_.Item(2));
  EXPECT_EQ(own_.reflectedClicks, 2);
  EXPECT_EQ(dialog_.CountOf(2, BN_CLICKED), 1) << "a reflection that is not handled goes on to the parent";
}

TEST_F(NotificationTest, TheMessageMapTakesACommandBeforeTheVirtualHandler) {
  int mapped = 0;
  dialog_.MapCommand(1, BN_CLICKED, [&] { ++mapped; });
  ClickWindow(dialog_.Item(1));
  EXPECT_EQ(mapped, 1);
  // The mapped handler consumes the command, so the recording handler never counts it.
  EXPECT_EQ(dialog_.CountOf(1, BN_CLICKED), 0);
}

TEST_F(NotificationTest, AColourRequestIsAnsweredByTheChildItself) {
  const win::Bitmap* surface = win::GetWindowSurface(dialog_.Handle());
  ASSERT_NE(surface, nullptr);
  // The face of the button paints with the brush it gave itself.
  EXPECT_EQ(surface->PixelColor(10 + 5, 40 + 12), win::RGB(200, 0, 0));
}

TEST_F(NotificationTest, OwnerDrawGoesThroughTheParentBackToTheButton) {
  EXPECT_GE(drawn_.drawn, 1);
  const win::Bitmap* surface = win::GetWindowSurface(dialog_.Handle());
  // Point (50, 82) lies inside the owner-drawn button at {10, 70, 90, 94}, which DrawItem filled
  // with blue.
  EXPECT_EQ(surface->PixelColor(10 + 40, 70 + 12), win::RGB(0, 0, 255));
  int parentSaw = 0;
  drawn_.drawHere = false;
  dialog_.MapMessage(WM_DRAWITEM, [&](WParam, LParam lParam) -> LResult {
    const auto& info = *reinterpret_cast<const DrawItemInfo*>(lParam);
    EXPECT_EQ(info.ctlType, ODT_BUTTON);
    EXPECT_EQ(info.ctlId, 3);
    ++parentSaw;
    return 1;
  });
  // Erasing and repainting the button is what triggers a fresh owner-draw request, now with
  // drawHere off.
  win::InvalidateRect(dialog_.Item(3), nullptr, true);
  Pump();
  EXPECT_EQ(parentSaw, 1);
}

TEST_F(NotificationTest, StaticsNotifyOnlyWithSsNotifyAndOtherwiseLetClicksThrough) {
  ClickWindow(dialog_.Item(4));
  EXPECT_EQ(dialog_.CountOf(4, STN_CLICKED), 1);
  // The static without SS_NOTIFY does not take the hit, so the point resolves to the dialog behind
  // it.
  EXPECT_EQ(win::WindowFromPoint(Center(dialog_.Item(5))), dialog_.Handle());
}

TEST_F(NotificationTest, PressedButtonReleasedOutsideDoesNotClick) {
  const win::Point inside = Center(dialog_.Item(1));
  win::RouteMouseButton(inside, win::MouseButton::kLeft, true);
  auto* button = dynamic_cast<Button*>(dialog_.Control(1));
  EXPECT_TRUE(button->IsPushed());
  const win::Point outside{inside.x + 200, inside.y};
  win::RouteMouseMove(outside);
  // Leaving the button while it is pressed releases its pushed look, and a release outside then
  // sends no click.
  EXPECT_FALSE(button->IsPushed());
  win::RouteMouseButton(outside, win::MouseButton::kLeft, false);
  EXPECT_EQ(dialog_.CountOf(1, BN_CLICKED), 0);
}

}  // namespace
