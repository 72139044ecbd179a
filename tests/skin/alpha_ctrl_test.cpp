/*
 * Tests a control that fades a bitmap resource into a child of the skin test's dialog. SetBitmap
 * returns 1 when the resource loads, sizes the control to the bitmap and starts a fade drawn in
 * steps. The tests run the message loop until Done and check the step count and the final pixels.
 */
#include "skin/alpha_ctrl.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skintest::SkinTest;

constexpr int kPlaceholder = 223;  // the ripper's preview placeholder
constexpr int kOther = 422;        // the ripper's titles placeholder

class AlphaCtrlTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    MoveWindow(dialog_.Handle(), 0, 0, 700, 500);
    ctrl_ = std::make_unique<skin::CAlphaCtrl>();
    // The control starts at 5 x 5; the fade test expects SetBitmap to resize it to the bitmap.
    ASSERT_TRUE(ctrl_->Create({dialog_.Handle(), Rect::FromSize(10, 10, 5, 5), 3}));
  }
  // This only returns once a fade finishes, so call it only after a SetBitmap that returned 1.
  void RunUntilDone() {
    MessageLoop::ForCurrentThread().RunUntil([&] { return ctrl_->Done(); });
  }
  std::unique_ptr<skin::CAlphaCtrl> ctrl_;
};

TEST_F(AlphaCtrlTest, AMissingBitmapStartsNoFade) {
  EXPECT_EQ(ctrl_->SetBitmap(9999, 0), 0);
  EXPECT_FALSE(ctrl_->HasBitmap());
  Pump();
  EXPECT_EQ(ctrl_->StepsDrawn(), 0);
  // With no fade, Done stays false, which is why this test pumps instead of calling RunUntilDone.
  EXPECT_FALSE(ctrl_->Done());
}

TEST_F(AlphaCtrlTest, TheFadeTakes52StepsAndEndsWithTheBitmapShown) {
  ASSERT_EQ(ctrl_->SetBitmap(kPlaceholder, 1), 1);
  const Bitmap expected = LoadBitmapResource(kPlaceholder);
  EXPECT_EQ(GetWindowRectInParent(ctrl_->Handle()), Rect::FromSize(10, 10, expected.Width(), expected.Height()));
  RunUntilDone();
  EXPECT_EQ(ctrl_->StepsDrawn(), 52);
  InvalidateRect(dialog_.Handle(), nullptr, true);
  const Bitmap picture = Picture();
  for (Point p : {Point{0, 0}, Point{expected.Width() / 2, expected.Height() / 2}})
    EXPECT_EQ(picture.PixelColor(10 + p.x, 10 + p.y), expected.PixelColor(p.x, p.y));
}

TEST_F(AlphaCtrlTest, ASecondFadeCancelsTheFirst) {
  // A 200 step delay keeps the first fade running when the second one starts.
  ASSERT_EQ(ctrl_->SetBitmap(kPlaceholder, 200), 1);
  Pump();
  ASSERT_EQ(ctrl_->SetBitmap(kOther, 1), 1);
  EXPECT_EQ(ctrl_->ResourceId(), kOther);
  EXPECT_EQ(ctrl_->StepDelay(), 1u);
  RunUntilDone();
  // Only the second fade's steps count; the first one's posts are dropped.
  EXPECT_EQ(ctrl_->StepsDrawn(), 52);
  const Bitmap other = LoadBitmapResource(kOther);
  EXPECT_EQ(GetWindowRectInParent(ctrl_->Handle()).Width(), other.Width());
}

TEST_F(AlphaCtrlTest, TheFadeEndsWithItsWindow) {
  ASSERT_EQ(ctrl_->SetBitmap(kPlaceholder, 1000), 1);
  // Destroying the window stops the worker at once, not after 52 seconds.
  DestroyWindow(ctrl_->Handle());
  ctrl_.reset();
  Pump();
}

}  // namespace
