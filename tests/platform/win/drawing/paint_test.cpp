/*
 * Runs window trees on a headless display backend and checks when WM_PAINT and WM_ERASEBKGND
 * arrive, in what order, and which pixels end up on the dialog's surface. Each test builds
 * TreeWindow objects that log to a shared Journal and paint through a callback. It then shows them
 * and pumps the current thread's message loop until nothing waits. Finally it reads the trace and
 * the surface. SetUp installs the backend before any window is created, and children are created
 * against an already created dialog.
 */
#include "platform/win/drawing/paint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/messages/message_loop.h"
#include "platform/win/windows/window_placement.h"
#include "tests/platform/win/tree_window.h"

namespace {

using ::testing::ElementsAre;
using namespace win;

constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);

// The lambda holds a reference to the window, so the window must outlive every paint it triggers.
// Each paint fills the whole client rectangle.
void FillWith(TreeWindow& window, COLORREF color) {
  window.paint = [&window, color](DeviceContext& dc) {
    dc.FillRect(GetClientRect(window.Handle()), color);
  };
}

// A 100 x 80 dialog painted blue, shown at (0, 0).
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh backend for each test. TearDown removes it again, so no later test draws into this
    // one.
    backend_ = std::make_shared<HeadlessBackend>();
    SetDisplayBackend(backend_);
    FillWith(dialog_, kBlue);
  }
  void TearDown() override { SetDisplayBackend(nullptr); }

  void ShowAndPaint() {
    ShowWindow(dialog_.Handle(), SW_SHOW);
    MessageLoop::ForCurrentThread().PumpWaiting();
    // Cleared after the first paint, so later traces hold only what the test itself triggers.
    journal_.Clear();
  }
  // Reads the dialog's surface, which also holds what its children paint, so child pixels are
  // checked at dialog coordinates.
  COLORREF At(int x, int y) const { return GetWindowSurface(dialog_.Handle())->PixelColor(x, y); }
  // Entries pair a window name with a message number. In the Win32 headers WM_PAINT is 15 and
  // WM_ERASEBKGND is 20.
  std::vector<std::string> Paints() const { return journal_.Trace({WM_ERASEBKGND, WM_PAINT}); }

  std::shared_ptr<HeadlessBackend> backend_;
  Journal journal_;
  TreeWindow dialog_{"dialog", &journal_};
};

TEST_F(PaintTest, ParentPaintsFirstThenChildrenFromTheBottomOfTheZOrder) {
  TreeWindow upper("upper", &journal_);
  TreeWindow lower("lower", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ASSERT_TRUE(upper.CreateChild(dialog_, Rect{10, 10, 50, 50}));
  ASSERT_TRUE(lower.CreateChild(dialog_, Rect{30, 30, 70, 70}));
  FillWith(upper, kRed);
  FillWith(lower, kGreen);
  ShowWindow(dialog_.Handle(), SW_SHOW);
  MessageLoop::ForCurrentThread().PumpWaiting();

  // upper, created first, is painted last and so lies above lower. The parent paints before both.
  EXPECT_THAT(journal_.Trace({WM_PAINT}), ElementsAre("dialog:15", "lower:15", "upper:15"));
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(40, 40), kRed);    // upper covers lower where they overlap
  EXPECT_EQ(At(60, 60), kGreen);
  EXPECT_FALSE(HasPendingPaint());
}

TEST_F(PaintTest, ChildThatDrawsPartOfItsAreaShowsTheParentBeneath) {
  TreeWindow label("label", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ASSERT_TRUE(label.CreateChild(dialog_, Rect{20, 20, 60, 40}));
  // Only the label's client pixel (1, 1), dialog (21, 21), is set. The rest of the label keeps the
  // parent's opaque blue.
  label.paint = [](DeviceContext& dc) { dc.SetPixel({1, 1}, kRed); };
  ShowAndPaint();
  EXPECT_EQ(At(21, 21), kRed);
  EXPECT_EQ(At(30, 30), kBlue);
  EXPECT_EQ(GetWindowSurface(dialog_.Handle())->PixelAlpha(30, 30), 255);
}

TEST_F(PaintTest, RepaintIsClippedToTheInvalidatedArea) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ShowAndPaint();
  FillWith(dialog_, kRed);
  InvalidateRect(dialog_.Handle(), Rect{10, 10, 20, 20}, false);
  InvalidateRect(dialog_.Handle(), Rect{50, 50, 60, 55}, false);
  MessageLoop::ForCurrentThread().PumpWaiting();

  // Both rectangles merge into one update region and one WM_PAINT. The fill is clipped to that
  // region, not its bounding box, so (35, 35) keeps the old blue. (20, 20) lies past the exclusive
  // corner and also keeps it.
  EXPECT_THAT(journal_.Trace({WM_PAINT}), ElementsAre("dialog:15"));
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(19, 19), kRed);
  EXPECT_EQ(At(20, 20), kBlue);
  EXPECT_EQ(At(9, 10), kBlue);
  EXPECT_EQ(At(55, 52), kRed);
  EXPECT_EQ(At(35, 35), kBlue);  // between the two areas: not in the update region
}

TEST_F(PaintTest, EraseBackgroundComesBeforePaintOnlyWhenAsked) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ShowAndPaint();
  struct Case {
    bool erase;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{true, {"dialog:15", "dialog:20"}}, {false, {"dialog:15"}}};
  for (const Case& c : cases) {
    journal_.Clear();
    InvalidateRect(dialog_.Handle(), nullptr, c.erase);
    MessageLoop::ForCurrentThread().PumpWaiting();
    EXPECT_EQ(Paints(), c.expected) << "erase " << c.erase;
  }
  // BeginPaint sends the erase from within WM_PAINT.
  // Two invalidations before a paint: one paint, erased if either asked.
  journal_.Clear();
  InvalidateRect(dialog_.Handle(), Rect{0, 0, 5, 5}, false);
  InvalidateRect(dialog_.Handle(), Rect{50, 50, 55, 55}, true);
  MessageLoop::ForCurrentThread().PumpWaiting();
  // Both requests merge into one pending paint, and the erase asked by the second covers that
  // paint.
  EXPECT_THAT(Paints(), ElementsAre("dialog:15", "dialog:20"));
}

TEST_F(PaintTest, ParentRepaintRepaintsTheChildrenThatLieThere) {
  TreeWindow inside("inside", &journal_);
  TreeWindow elsewhere("elsewhere", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ASSERT_TRUE(inside.CreateChild(dialog_, Rect{10, 10, 30, 30}));
  ASSERT_TRUE(elsewhere.CreateChild(dialog_, Rect{60, 60, 90, 70}));
  FillWith(inside, kGreen);
  ShowAndPaint();

  InvalidateRect(dialog_.Handle(), Rect{0, 0, 20, 20}, true);
  MessageLoop::ForCurrentThread().PumpWaiting();
  // The invalid 20 x 20 corner overlaps inside (10 to 30) but not elsewhere (from 60). Only inside
  // repaints, with the erase asked of the parent, and its update region is empty afterwards.
  EXPECT_THAT(Paints(), ElementsAre("dialog:15", "dialog:20", "inside:15", "inside:20"));
  EXPECT_EQ(GetUpdateRegion(inside.Handle()), Region());
  EXPECT_EQ(At(15, 15), kGreen);
}

TEST_F(PaintTest, MovingOrHidingAChildRepaintsWhatItUncovers) {
  TreeWindow badge("badge", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ASSERT_TRUE(badge.CreateChild(dialog_, Rect{10, 10, 30, 30}));
  FillWith(badge, kRed);
  ShowAndPaint();
  ASSERT_EQ(At(12, 12), kRed);

  // MoveWindow takes x, y, width and height, so the badge now covers 20 to 40. The dialog repaints
  // the strip it left, such as (12, 12).
  MoveWindow(badge.Handle(), 20, 20, 20, 20);
  MessageLoop::ForCurrentThread().PumpWaiting();
  EXPECT_EQ(At(12, 12), kBlue);
  EXPECT_EQ(At(35, 35), kRed);

  ShowWindow(badge.Handle(), SW_HIDE);
  MessageLoop::ForCurrentThread().PumpWaiting();
  EXPECT_EQ(At(35, 35), kBlue);
  // The journal is not cleared between steps: the move produced a dialog and a badge paint, the
  // hide only a dialog paint.
  EXPECT_THAT(journal_.Trace({WM_PAINT}), ElementsAre("dialog:15", "badge:15", "dialog:15"));
}

TEST_F(PaintTest, TransparentChildRepaintsTheParentBeneathFirst) {
  TreeWindow text("text", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ASSERT_TRUE(text.CreateChild(dialog_, Rect{10, 10, 50, 30}, WS_VISIBLE, 0, WS_EX_TRANSPARENT));
  // Draws its "text" where its position says, leaving the rest alone.
  int x = 1;
  text.paint = [&x](DeviceContext& dc) { dc.FillRect(Rect{x, 1, x + 2, 3}, kRed); };
  ShowAndPaint();
  ASSERT_EQ(At(11, 11), kRed);

  x = 20;
  InvalidateRect(text.Handle(), nullptr, false);
  MessageLoop::ForCurrentThread().PumpWaiting();
  // Invalidating only the transparent child, without erase, still paints and erases the dialog
  // beneath first. That wipes the drawing at x 1 before the child draws again at x 20, dialog (30,
  // 11).
  EXPECT_THAT(Paints(), ElementsAre("dialog:15", "dialog:20", "text:15", "text:20"));
  EXPECT_EQ(At(11, 11), kBlue);  // the old drawing is gone
  EXPECT_EQ(At(30, 11), kRed);
}

TEST_F(PaintTest, PaintWaitsUntilNoPostedMessageIsLeft) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ShowAndPaint();
  InvalidateRect(dialog_.Handle(), nullptr, false);
  dialog_.Post(WM_USER + 1, 0, 0);
  dialog_.Post(WM_USER + 2, 0, 0);
  bool painted = false;
  dialog_.handler = [&](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_PAINT) painted = true;
    return std::nullopt;
  };
  MessageLoop::ForCurrentThread().RunUntil([&] { return painted; });
  // Both posted messages are handled before WM_PAINT, which comes only once none are left.
  EXPECT_THAT(journal_.Messages("dialog", {WM_USER + 1, WM_USER + 2, WM_PAINT}),
              ElementsAre(WM_USER + 1, WM_USER + 2, WM_PAINT));
  EXPECT_GE(backend_->PresentCount(), 1);
}

TEST_F(PaintTest, HandlerThatNeverBeginsPaintingIsNotAskedAgain) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  ShowAndPaint();
  dialog_.handler = [](MessageId m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_PAINT) return 0;
    return std::nullopt;
  };
  InvalidateRect(dialog_.Handle(), nullptr, true);
  // The handler returns without beginning a paint. The first pass still reports a paint sent. The
  // second finds nothing pending, so the window is not asked again.
  EXPECT_TRUE(PaintPendingWindows());
  EXPECT_FALSE(PaintPendingWindows());
  EXPECT_EQ(journal_.Messages("dialog", {WM_PAINT}).size(), 1u);
}

TEST_F(PaintTest, HiddenWindowsCollectNothingAndRepaintWholeWhenShown) {
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  InvalidateRect(dialog_.Handle(), nullptr, true);
  // Invalidating a hidden window leaves its update region empty. Showing it makes the whole 100 x
  // 80 client invalid, and UpdateWindow paints it at once, down to (99, 79).
  EXPECT_EQ(GetUpdateRegion(dialog_.Handle()), Region());
  EXPECT_FALSE(PaintPendingWindows());
  ShowWindow(dialog_.Handle(), SW_SHOW);
  EXPECT_EQ(GetUpdateRegion(dialog_.Handle()), Region(Rect{0, 0, 100, 80}));
  EXPECT_TRUE(UpdateWindow(dialog_.Handle()));
  EXPECT_EQ(At(99, 79), kBlue);
}

TEST_F(PaintTest, ClassBackgroundIsWhatTheDefaultEraseDraws) {
  RegisterWindowClass(WindowClass{"PaintTestGreen", 0, kGreen});
  dialog_.class_name = "PaintTestGreen";
  // With no paint callback, the default erase fills the client with the background colour given at
  // class registration.
  dialog_.paint = nullptr;
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}));
  UpdateWindow(dialog_.Handle());
  EXPECT_EQ(At(50, 50), kGreen);
}

TEST_F(PaintTest, ClientDrawingOutsidePaintStaysInsideTheVisibleArea) {
  TreeWindow inner("inner", &journal_);
  ASSERT_TRUE(dialog_.CreateTop(Rect{0, 0, 100, 80}, WS_POPUP));
  // The child spans 80 to 120 by 60 to 100, past the dialog's 100 x 80 edge, so only its top-left
  // 20 x 20 is visible.
  ASSERT_TRUE(inner.CreateChild(dialog_, Rect{80, 60, 120, 100}));
  ShowAndPaint();
  const int presents = backend_->PresentCount();
  {
    ClientDC dc(inner.Handle());
    dc.Dc().FillRect(Rect{0, 0, 40, 40}, kRed);
  }
  EXPECT_EQ(At(85, 65), kRed);
  EXPECT_EQ(At(79, 59), kBlue);
  // The ClientDC's block ends before these checks. The drawing was clipped to the visible part,
  // and the backend was presented exactly once more.
  EXPECT_EQ(backend_->PresentCount(), presents + 1);
}

}  // namespace
