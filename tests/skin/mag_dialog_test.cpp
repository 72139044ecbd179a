#include "skin/mag_dialog.h"

#include <memory>
#include <ostream>
#include <gtest/gtest.h>

#include "platform/win/windows/move_loop.h"
#include "tests/skin/skin_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace win;
using skin::CMagDialog;

// A host dragged by any point of its body, as the programs' windows are.
class DraggableDialog : public CMagDialog {
 public:
  bool Create(const Rect& rect, std::uint32_t style) {
    Layout().rect = rect;
    Layout().style = style;
    return CreateModeless();
  }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    if (message == WM_NCHITTEST) return HTCAPTION;
    return CMagDialog::OnMessage(message, wParam, lParam);
  }
};

class MagDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplayBackend(std::make_shared<HeadlessBackend>(Size{1600, 1000}));
    ASSERT_TRUE(host_.Create(Rect{100, 100, 500, 400}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(panel_.Create(Rect{600, 100, 800, 400}, WS_POPUP));
  }
  void TearDown() override {
    if (IsInMoveLoop()) RouteMouseButton(GetCursorPos(), MouseButton::kLeft, false);
    SetDisplayBackend(nullptr);
  }

  // What the move loop does for a drag: announce the rectangle, then move.
  static void Drag(CMagDialog& dialog, Rect to) {
    SendMessage(dialog.Handle(), WM_MOVING, 0, reinterpret_cast<LParam>(&to));
    SetWindowPos(dialog.Handle(), 0, to.left, to.top, to.Width(), to.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void AttachPanelRight() {
    host_.AddCompanion(&panel_, true, CMagDialog::kRight);
    panel_.SetHost(CMagDialog::kAnySide, &host_);
    ShowWindow(panel_.Handle(), SW_SHOW);
  }

  DraggableDialog host_;
  DraggableDialog panel_;
};

TEST_F(MagDialogTest, ShowingAnAttachedCompanionPlacesItAgainstItsHost) {
  AttachPanelRight();
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{500, 100, 700, 400}));
  EXPECT_TRUE(panel_.Attached());
  EXPECT_EQ(panel_.DockSide(), CMagDialog::kRight);
  // Moved while hidden: showing puts it back.
  ShowWindow(panel_.Handle(), SW_HIDE);
  MoveWindow(panel_.Handle(), 900, 600, 200, 300);
  ShowWindow(panel_.Handle(), SW_SHOW);
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{500, 100, 700, 400}));
}

TEST_F(MagDialogTest, AnOwnedCompanionGoesWithItsMinimisedHostAndComesBackAgainstIt) {
  // As the programs make their panels: owned by the host.
  DraggableDialog owned;
  owned.SetOwner(host_.Handle());
  ASSERT_TRUE(owned.Create(Rect{600, 100, 800, 400}, WS_POPUP));
  host_.AddCompanion(&owned, true, CMagDialog::kRight);
  owned.SetHost(CMagDialog::kAnySide, &host_);
  ShowWindow(owned.Handle(), SW_SHOW);
  ASSERT_EQ(GetWindowRect(owned.Handle()), (Rect{500, 100, 700, 400}));

  ShowWindow(host_.Handle(), SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(owned.Handle()));
  EXPECT_TRUE(owned.Attached());
  // The host is moved while minimised (the desktop may do that).
  SetWindowPos(host_.Handle(), 0, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(host_.Handle(), SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(owned.Handle()));
  EXPECT_EQ(GetWindowRect(owned.Handle()), (Rect{600, 150, 800, 450}));
}

TEST_F(MagDialogTest, DraggingTheHostCarriesItsAttachedCompanion) {
  AttachPanelRight();
  Drag(host_, Rect{130, 100, 530, 400});
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{530, 100, 730, 400}));
  Drag(host_, Rect{130, 160, 530, 460});
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{530, 160, 730, 460}));
}

TEST_F(MagDialogTest, AHostDraggedThroughTheMoveLoopCarriesItsCompanion) {
  AttachPanelRight();
  ASSERT_TRUE(RouteMouseButton(Point{300, 200}, MouseButton::kLeft, true));
  ASSERT_EQ(GetMoveLoopWindow(), host_.Handle());
  RouteMouseMove(Point{340, 230});
  EXPECT_EQ(GetWindowRect(host_.Handle()), (Rect{140, 130, 540, 430}));
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{540, 130, 740, 430}));
  RouteMouseMove(Point{250, 150});
  RouteMouseButton(Point{250, 150}, MouseButton::kLeft, false);
  EXPECT_FALSE(IsInMoveLoop());
  EXPECT_EQ(GetWindowRect(host_.Handle()), (Rect{50, 50, 450, 350}));
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{450, 50, 650, 350}));
  EXPECT_TRUE(panel_.Attached());

  // The companion's own drag: glued within the band, free beyond it.
  RouteMouseButton(Point{550, 200}, MouseButton::kLeft, true);
  RouteMouseMove(Point{590, 210});
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{450, 60, 650, 360}));
  RouteMouseMove(Point{610, 210});
  RouteMouseButton(Point{610, 210}, MouseButton::kLeft, false);
  EXPECT_FALSE(panel_.Attached());
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{510, 60, 710, 360}));
}

TEST_F(MagDialogTest, ADraggedCompanionStaysGluedWithinTheBandAndLeavesBeyondIt) {
  AttachPanelRight();
  // Left-edge midpoint 49 px right of the host's right edge: pulled back.
  Drag(panel_, Rect{549, 120, 749, 420});
  EXPECT_TRUE(panel_.Attached());
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{500, 120, 700, 420}));
  // The slide along the edge is kept as the offset for the host's moves.
  Drag(host_, Rect{110, 100, 510, 400});
  EXPECT_EQ(GetWindowRect(panel_.Handle()).left, 510);

  Drag(panel_, Rect{561, 120, 761, 420});  // 51 px: detached, moves freely
  EXPECT_FALSE(panel_.Attached());
  EXPECT_EQ(panel_.DockSide(), CMagDialog::kNone);
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{561, 120, 761, 420}));
  EXPECT_FALSE(host_.Companions().front().attached);
  Drag(host_, Rect{0, 100, 400, 400});
  EXPECT_EQ(GetWindowRect(panel_.Handle()).left, 561);
}

TEST_F(MagDialogTest, AFreeCompanionEnteringTheBandSnapsOn) {
  // Room on the host's left for the companion.
  MoveWindow(host_.Handle(), 300, 100, 400, 300);
  host_.AddCompanion(&panel_, false, CMagDialog::kNone);
  panel_.SetHost(CMagDialog::kAnySide, &host_);
  MoveWindow(panel_.Handle(), 1000, 100, 200, 300);
  ShowWindow(panel_.Handle(), SW_SHOW);
  EXPECT_FALSE(panel_.Attached());
  // Right-edge midpoint 30 px left of the host's left edge.
  Drag(panel_, Rect{70, 150, 270, 450});
  EXPECT_TRUE(panel_.Attached());
  EXPECT_EQ(panel_.DockSide(), CMagDialog::kLeft);
  EXPECT_EQ(host_.Companions().front().side, CMagDialog::kLeft);
  EXPECT_EQ(GetWindowRect(panel_.Handle()), (Rect{100, 150, 300, 450}));
}

// A host and a companion docked on one side, on a work area of the 1600 x
// 1000 screen: where the host is left and where both stand once the
// companion shows, and once the host is dragged 400 px towards that side.
struct WorkAreaCase {
  const char* name;
  Rect workArea;
  int side;
  Rect host;
  Rect hostShown;
  Rect companionShown;
  Rect hostDragged;
  Rect companionDragged;
};

void PrintTo(const WorkAreaCase& c, std::ostream* out) { *out << c.name; }

class MagDialogWorkAreaTest : public MagDialogTest, public ::testing::WithParamInterface<WorkAreaCase> {};

TEST_P(MagDialogWorkAreaTest, CompanionsStayOnTheWorkAreaBesideTheirHostOrClearOfItsCaptionButtons) {
  const WorkAreaCase& c = GetParam();
  auto backend = std::make_shared<HeadlessBackend>(Size{1600, 1000});
  backend->SetWorkArea(c.workArea);
  SetDisplayBackend(backend);
  MoveWindow(host_.Handle(), c.host.left, c.host.top, c.host.Width(), c.host.Height());
  host_.SetCaptionButtons(Rect{330, 0, 390, 20});
  host_.AddCompanion(&panel_, true, c.side);
  panel_.SetHost(CMagDialog::kAnySide, &host_);
  ShowWindow(panel_.Handle(), SW_SHOW);
  EXPECT_EQ(GetWindowRect(host_.Handle()), c.hostShown);
  EXPECT_EQ(GetWindowRect(panel_.Handle()), c.companionShown);

  const int dx = c.side == CMagDialog::kRight ? 400 : c.side == CMagDialog::kLeft ? -400 : 0;
  const int dy = c.side == CMagDialog::kBelow ? 400 : c.side == CMagDialog::kAbove ? -400 : 0;
  Drag(host_, c.hostShown.Offset(dx, dy));
  EXPECT_EQ(GetWindowRect(host_.Handle()), c.hostDragged);
  EXPECT_EQ(GetWindowRect(panel_.Handle()), c.companionDragged);
}

// The companion is 200 x 300, the host 400 x 300.
INSTANTIATE_TEST_SUITE_P(
    Sides, MagDialogWorkAreaTest,
    ::testing::Values(
        WorkAreaCase{"room on the right", {0, 0, 1600, 1000}, CMagDialog::kRight, {900, 100, 1300, 400},
                     {900, 100, 1300, 400}, {1300, 100, 1500, 400}, {1000, 100, 1400, 400}, {1400, 100, 1600, 400}},
        WorkAreaCase{"too little room on the right", {0, 0, 1500, 1000}, CMagDialog::kRight, {1000, 100, 1400, 400},
                     {900, 100, 1300, 400}, {1300, 100, 1500, 400}, {900, 100, 1300, 400}, {1300, 100, 1500, 400}},
        WorkAreaCase{"too little room on the left", {60, 0, 1600, 1000}, CMagDialog::kLeft, {100, 100, 500, 400},
                     {260, 100, 660, 400}, {60, 100, 260, 400}, {260, 100, 660, 400}, {60, 100, 260, 400}},
        WorkAreaCase{"too little room below", {0, 0, 1600, 1000}, CMagDialog::kBelow, {100, 600, 500, 900},
                     {100, 400, 500, 700}, {100, 700, 300, 1000}, {100, 400, 500, 700}, {100, 700, 300, 1000}},
        // Narrower than both: the host against the far edge, the companion
        // over its body below the caption buttons.
        WorkAreaCase{"narrower than both", {0, 0, 500, 1000}, CMagDialog::kRight, {100, 100, 500, 400},
                     {0, 100, 400, 400}, {300, 120, 500, 420}, {0, 100, 400, 400}, {300, 120, 500, 420}}),
    testsupport::NameFromField(&WorkAreaCase::name));

TEST_F(MagDialogTest, OnlyTheAllowedSideAttaches) {
  host_.AddCompanion(&panel_, false, CMagDialog::kNone);
  panel_.SetHost(CMagDialog::kBelow, &host_);
  ShowWindow(panel_.Handle(), SW_SHOW);
  Drag(panel_, Rect{-130, 150, 70, 450});  // left side: not allowed
  EXPECT_FALSE(panel_.Attached());
  Drag(panel_, Rect{150, 420, 350, 720});  // top-edge midpoint in the bottom zone
  EXPECT_TRUE(panel_.Attached());
  EXPECT_EQ(panel_.DockSide(), CMagDialog::kBelow);
  EXPECT_EQ(GetWindowRect(panel_.Handle()).top, 400);
}

}  // namespace

TEST(MagDialogLifetime, AGoneCompanionLeavesItsHostsListAndAGoneHostItsCompanions) {
  CMagDialog host(0, 0);
  auto panel = std::make_unique<CMagDialog>(0, 0);
  host.AddCompanion(panel.get(), true, CMagDialog::kRight);
  ASSERT_EQ(host.Companions().size(), 1u);
  panel.reset();
  EXPECT_TRUE(host.Companions().empty());

  auto host2 = std::make_unique<CMagDialog>(0, 0);
  CMagDialog panel2(0, 0);
  host2->AddCompanion(&panel2, true, CMagDialog::kRight);
  host2.reset();
  // The companion no longer points at its former host: destroying it touches nothing freed.
  EXPECT_EQ(panel2.Host(), nullptr);
}
