// Progress bar, slider, scroll bar, list box and tab control.

#include <gtest/gtest.h>

#include "platform/app/list_box.h"
#include "platform/app/progress_bar.h"
#include "platform/app/scroll_bar.h"
#include "platform/app/slider.h"
#include "platform/app/tab_control.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

// Records WM_HSCROLL / WM_VSCROLL codes and positions.
class ScrollDialog : public RecordingDialog {
 public:
  // One recorded scroll message: which scroll message it was, its code from the low word, and the
  // position from the high word.
  struct Scroll {
    MessageId message;
    int code;
    int pos;
  };
  std::vector<Scroll> scrolls;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    if (message == WM_HSCROLL || message == WM_VSCROLL)
      scrolls.push_back({message, win::LowWord(wParam), static_cast<std::int16_t>(win::HighWord(wParam))});
    return RecordingDialog::OnMessage(message, wParam, lParam);
  }
};

class RangeControlsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const std::uint32_t v = win::WS_VISIBLE | win::WS_TABSTOP;
    dialog_.SetLayout(Layout({0, 0, 600, 400}, {
                                                   {1, "msctls_progress32", {10, 10, 210, 22}, v, ""},
                                                   {2, "msctls_trackbar32", {10, 40, 210, 64}, v | TBS_HORZ, ""},
                                                   {3, "ScrollBar", {250, 10, 266, 210}, v | SBS_VERT, ""},
                                                   {4, "ListBox", {300, 10, 450, 110}, v | LBS_NOTIFY, ""},
                                                   {5, "SysTabControl32", {10, 240, 300, 380}, v, ""},
                                               }));
    ASSERT_TRUE(dialog_.CreateModeless());
    // Creating the dialog may already record commands; clearing them keeps them out of the tests'
    // counts.
    dialog_.commands.clear();
  }
  template <typename T>
  T* Get(int id) {
    return dynamic_cast<T*>(dialog_.Control(id));
  }
  ScrollDialog dialog_;
};

struct ProgressCase {
  int low, high, pos, width, expectPos, expectFill;
};

class ProgressTest : public RangeControlsTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, PositionIsKeptInRangeAndFillsItsShare) {
  const ProgressCase& c = GetParam();
  auto* bar = Get<ProgressBar>(1);
  win::SendMessage(bar->Handle(), PBM_SETRANGE, 0,
                   static_cast<LParam>(win::MakeLong(static_cast<std::uint16_t>(c.low), static_cast<std::uint16_t>(c.high))));
  win::SendMessage(bar->Handle(), PBM_SETPOS, static_cast<WParam>(c.pos), 0);
  EXPECT_EQ(win::SendMessage(bar->Handle(), PBM_GETPOS, 0, 0), c.expectPos);
  EXPECT_EQ(bar->FilledWidth(c.width), c.expectFill);
}

// Worked cases: 33 of 0 to 100 over 200 pixels fills 66. A position of 150 is clamped to 100 and
// fills all 200. A position of 5 in the range 10 to 20 is raised to 10 and fills 0, and the empty
// range 5 to 5 also fills 0.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest,
                         ::testing::Values(ProgressCase{0, 100, 33, 200, 33, 66}, ProgressCase{0, 100, 0, 200, 0, 0},
                                           ProgressCase{0, 100, 150, 200, 100, 200},
                                           ProgressCase{10, 20, 5, 100, 10, 0}, ProgressCase{5, 5, 5, 100, 5, 0}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) {
                           const ProgressCase& c = info.param;
                           return "Range" + std::to_string(c.low) + "to" + std::to_string(c.high) + "_Pos" + std::to_string(c.pos);
                         });

TEST_F(RangeControlsTest, ProgressStepsAndWraps) {
  auto* bar = Get<ProgressBar>(1);
  win::SendMessage(bar->Handle(), PBM_SETPOS, 95, 0);
  // STEPIT returns the position it had before the step; the test then expects the position to wrap
  // from 95 round to 5.
  EXPECT_EQ(win::SendMessage(bar->Handle(), PBM_STEPIT, 0, 0), 95);
  EXPECT_EQ(bar->GetPos(), 5);
}

TEST_F(RangeControlsTest, SliderMovesItselfAndTellsTheParent) {
  auto* slider = Get<Slider>(2);
  slider->SetRange(0, 100);
  slider->SetPos(50);
  const win::Rect thumb = slider->ThumbRect();
  // A click 20 pixels right of the thumb lands on the track, not the thumb, so it pages rather
  // than starting a drag.
  Click(At(slider->Handle(), {thumb.right + 20, thumb.top + 5}));
  // The test expects one page step from 50 to 70, reported as TB_PAGEDOWN and then TB_ENDTRACK.
  EXPECT_EQ(slider->GetPos(), 70);
  ASSERT_EQ(dialog_.scrolls.size(), 2u);
  EXPECT_EQ(dialog_.scrolls[0].code, TB_PAGEDOWN);
  EXPECT_EQ(dialog_.scrolls[1].code, TB_ENDTRACK);
  dialog_.scrolls.clear();
  // Drag the thumb to the far left.
  const win::Rect now = slider->ThumbRect();
  win::RouteMouseButton(At(slider->Handle(), {now.left + 5, 10}), win::MouseButton::kLeft, true);
  // Moving far past the left end clamps the drag to the minimum of 0.
  win::RouteMouseMove(At(slider->Handle(), {-50, 10}));
  win::RouteMouseButton(At(slider->Handle(), {-50, 10}), win::MouseButton::kLeft, false);
  EXPECT_EQ(slider->GetPos(), 0);
  ASSERT_GE(dialog_.scrolls.size(), 2u);
  EXPECT_EQ(dialog_.scrolls.front().code, TB_THUMBTRACK);
  EXPECT_EQ(dialog_.scrolls.back().code, TB_ENDTRACK);
  // A drag reports TB_THUMBTRACK first, with TB_THUMBPOSITION just before the final TB_ENDTRACK.
  EXPECT_EQ(dialog_.scrolls[dialog_.scrolls.size() - 2].code, TB_THUMBPOSITION);
  win::SetFocus(slider->Handle());
  Key(win::VK_END);
  EXPECT_EQ(slider->GetPos(), 100);
  // A wParam of 1 with a position of 500 is kept within the range and gives 100.
  win::SendMessage(slider->Handle(), TBM_SETPOS, 1, 500);
  EXPECT_EQ(slider->GetPos(), 100) << "clamped";
}

TEST_F(RangeControlsTest, ScrollBarReportsAndLeavesThePositionToTheParent) {
  auto* bar = Get<ScrollBar>(3);
  bar->SetRange(0, 99);
  bar->SetPage(10);
  Click(At(bar->Handle(), {8, 5}));
  Click(At(bar->Handle(), {8, 195}));
  // With the bar 200 pixels tall, y 5 hits the top arrow, y 195 the bottom arrow and y 150 the
  // track below the thumb.
  Click(At(bar->Handle(), {8, 150}));
  ASSERT_GE(dialog_.scrolls.size(), 3u);
  EXPECT_EQ(dialog_.scrolls[0].code, SB_LINEUP);
  EXPECT_EQ(dialog_.scrolls[0].message, WM_VSCROLL);
  EXPECT_EQ(dialog_.scrolls[2].code, SB_LINEDOWN);
  EXPECT_EQ(dialog_.scrolls[4].code, SB_PAGEDOWN);
  // The bar only reports scroll requests; the clicks leave its position at 0 until the parent
  // moves it.
  EXPECT_EQ(bar->GetPos(), 0);
  EXPECT_EQ(bar->SetPos(500), 0);
  // SetPos returns the old position; with range 0 to 99 and a page of 10, 500 is clamped to 99 -
  // 10 + 1 = 90.
  EXPECT_EQ(bar->GetPos(), 90) << "the last page starts at max - page + 1";
}

TEST_F(RangeControlsTest, ListBoxSelectsByClickAndKeys) {
  auto* list = Get<ListBox>(4);
  for (const char* t : {"one", "two", "three"}) win::SendMessage(list->Handle(), LB_ADDSTRING, 0, reinterpret_cast<LParam>(t));
  // One pixel in, past the first item's height and 2 pixels more, lands inside the second item,
  // index 1.
  Click(At(list->Handle(), {20, 1 + list->ItemHeight() + 2}));
  EXPECT_EQ(win::SendMessage(list->Handle(), LB_GETCURSEL, 0, 0), 1);
  Key(win::VK_DOWN);
  Key(win::VK_DOWN);
  EXPECT_EQ(list->GetCurSel(), 2);
  // The click and the first Down each change the selection; the second Down finds no row below 2
  // and reports nothing.
  EXPECT_EQ(dialog_.CountOf(4, LBN_SELCHANGE), 2) << "the last Down had nowhere to go";
  EXPECT_EQ(win::SendMessage(list->Handle(), LB_SETCURSEL, 7, 0), LB_ERR);
}

TEST_F(RangeControlsTest, TabChangeCanBeRefusedByTheParent) {
  auto* tabs = Get<TabControl>(5);
  tabs->InsertItem(0, "Video");
  tabs->InsertItem(1, "Audio");
  EXPECT_EQ(tabs->GetCurSel(), 0);
  bool refuse = true;
  // Returning nonzero from TCN_SELCHANGING refuses the change, so the first click leaves tab 0
  // selected.
  dialog_.MapNotify(5, TCN_SELCHANGING, [&](const NotifyHeader&) -> LResult { return refuse ? 1 : 0; });
  const win::Rect audio = tabs->TabRect(1);
  Click(At(tabs->Handle(), {(audio.left + audio.right) / 2, (audio.top + audio.bottom) / 2}));
  EXPECT_EQ(tabs->GetCurSel(), 0);
  refuse = false;
  Click(At(tabs->Handle(), {(audio.left + audio.right) / 2, (audio.top + audio.bottom) / 2}));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  int changes = 0;
  for (const auto& n : dialog_.notes) changes += n.code == TCN_SELCHANGE;
  // The refused click raises no TCN_SELCHANGE, so only the accepted click counts.
  EXPECT_EQ(changes, 1);
}

}  // namespace
