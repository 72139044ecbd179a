/*
 * Tests a two-handle range slider hosted in a dialog painted in one colour. The tests check how
 * values map to handle pixel positions, what the slider paints with skin pictures and with its own
 * look, how drags of a handle or of the span change the values and report them, and where a play
 * mark is placed. SliderHost binds the control at id 1029 and stores each changed message as a
 * (part, final) pair. Each fixture creates the host modeless before its test. The picture fixture
 * gives the slider a 178-pixel track and 16-pixel handles, which leaves 146 pixels of travel
 * behind every expected position.
 */
#include "platform/app/range_slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/drawing/skin_resources.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

// Each colour is distinct, so the colour of a captured pixel tells whether the parent's
// background, the track, a handle or the span drew it.
constexpr win::COLORREF kBack = win::RGB(30, 40, 50);
constexpr win::COLORREF kTrack = win::RGB(200, 200, 200);
constexpr win::COLORREF kLeft = win::RGB(255, 0, 0);
constexpr win::COLORREF kRight = win::RGB(0, 0, 255);
constexpr win::COLORREF kSpan = win::RGB(0, 200, 0);

// A uniform bitmap used as a skin picture, so any pixel it leaves in a capture has one known
// colour.
win::Bitmap Solid(int w, int h, win::COLORREF color) {
  win::Bitmap b(w, h);
  b.Fill(color);
  return b;
}

// A dialog painted in one colour that writes down the slider's reports.
class SliderHost : public Dialog {
 public:
  // part is compared with kLeftHandle, kRightHandle or kSpan. In the drag test, final is 0 for
  // every report during a drag and 1 only for the last one.
  struct Report {
    WParam part;
    LParam final;
  };
  std::vector<Report> reports;
  RangeSlider slider;
  // The slider sits at (20,20)-(198,34): 178 pixels wide to match the track picture, and 14 high,
  // the height the handle rectangles are expected to have.
  SliderHost() : Dialog(::Layout({0, 0, 400, 100}, {{1029, kRangeSliderClass, {20, 20, 198, 34}, win::WS_VISIBLE, ""}})) {
    BindControl(1029, slider);
    MapMessage(RangeSlider::ChangedMessage(), [this](WParam part, LParam final) -> LResult {
      reports.push_back({part, final});
      return 0;
    });
  }

 protected:
  // Background erasing fills the client area with kBack, so any pixel the slider leaves undrawn
  // reads as kBack. Returning 1 marks the erase as done.
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    if (message == win::WM_ERASEBKGND) {
      if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam)) dc->FillRect(ClientRect(), kBack);
      return 1;
    }
    return Dialog::OnMessage(message, wParam, lParam);
  }
};

class RangeSliderTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(host_.CreateModeless());
    // The track is 178 wide and each handle is 16, so the handles can travel 178 - 32 = 146
    // pixels. The span picture is 11 wide.
    host_.slider.SetPictures(Solid(178, 11, kTrack), Solid(16, 11, kLeft), Solid(16, 11, kRight), Solid(11, 11, kSpan));
  }
  // Turns a point in the slider's client coordinates into the screen point that the mouse routing
  // calls take.
  win::Point On(win::Point client) { return At(host_.slider.Handle(), client); }
  SliderHost host_;
};

// W = 178 - 32 = 146; x = W (left - min) / (max - min) + 0.5, truncated.
struct Geometry {
  // x is the left handle's left edge. g is the right handle's offset, and its rectangle starts at
  // g + 16, just after the left handle's width.
  double min, max, left, right;
  int x, g;
};

TEST_F(RangeSliderTest, HandlesStandWhereTheValuesPutThem) {
  // Third row: 146 * 10.5 / 3725.9 is about 0.41, and adding 0.5 gives 0.91, which truncates to 0.
  // Fourth row: 146 * 5 / 10 = 73 exactly, so both handles share one offset.
  const Geometry cases[] = {
      {0, 100, 0, 100, 0, 146},
      {0, 100, 25, 75, 37, 110},   // 36.5 + 0.5 = 37; 109.5 + 0.5 = 110
      {0, 3725.9, 10.5, 3725.9, 0, 146},
      {10, 20, 15, 15, 73, 73},
  };
  for (const Geometry& c : cases) {
    SCOPED_TRACE(c.left);
    host_.slider.SetMinMax(c.min, c.max);
    host_.slider.SetRange(c.left, c.right);
    // Equal ends, as in the fourth row, still count as in order.
    ASSERT_TRUE(host_.slider.InOrder());
    EXPECT_EQ(host_.slider.LeftHandleX(), c.x);
    EXPECT_EQ(host_.slider.RightHandleX(), c.g);
    // Both rectangles are 14 high, the control's full height, even though the handle pictures are
    // only 11.
    EXPECT_EQ(host_.slider.LeftHandleRect(), (win::Rect{c.x, 0, c.x + 16, 14}));
    EXPECT_EQ(host_.slider.RightHandleRect(), (win::Rect{c.g + 16, 0, c.g + 32, 14}));
  }
}

TEST_F(RangeSliderTest, DrawsTrackHandlesAndSpanOverTheParent) {
  host_.slider.SetMinMax(0, 100);
  host_.slider.SetRange(25, 75);
  Pump();
  const win::Bitmap picture = win::CaptureWindow(host_.Handle());
  const int left = 20;  // the slider's place in the dialog
  // Rows 25 and 32 are rows 5 and 12 of the slider. Row 5 lies inside the 11-pixel pictures; row
  // 12 lies below them. Slider x 39 is inside the left handle (37..53), 129 is inside the right
  // handle (126..142), and 80 lies between them on the span.
  EXPECT_EQ(picture.PixelColor(left + 37 + 2, 25), kLeft);
  EXPECT_EQ(picture.PixelColor(left + 110 + 17 + 2, 25), kRight);
  EXPECT_EQ(picture.PixelColor(left + 80, 25), kSpan);
  EXPECT_EQ(picture.PixelColor(left + 5, 25), kTrack);
  EXPECT_EQ(picture.PixelColor(left + 80, 32), kBack) << "below the 11-pixel track the parent shows";

  // Out of order: the track alone.
  host_.slider.SetRange(80, 20);
  Pump();
  const win::Bitmap track = win::CaptureWindow(host_.Handle());
  EXPECT_EQ(track.PixelColor(left + 80, 25), kTrack);
  EXPECT_EQ(track.PixelColor(left + 39, 25), kTrack);
}

TEST_F(RangeSliderTest, ADragReportsDuringItAndOnceFinallyWithWhatMoved) {
  // With min 0, max 146 and 146 pixels of travel, one pixel equals one unit. That makes the
  // expected values the pixel distances moved.
  host_.slider.SetMinMax(0, 146);
  host_.slider.SetRange(0, 146);
  // The right handle, 73 pixels to the left: half the range.
  const win::Point grab = On({146 + 24, 5});
  win::RouteMouseButton(grab, win::MouseButton::kLeft, true);
  win::RouteMouseMove({grab.x - 30, grab.y});
  win::RouteMouseMove({grab.x - 73, grab.y});
  win::RouteMouseButton({grab.x - 73, grab.y}, win::MouseButton::kLeft, false);
  // At least one report comes during the moves and one at the release.
  ASSERT_GE(host_.reports.size(), 2u);
  for (size_t i = 0; i + 1 < host_.reports.size(); ++i) EXPECT_EQ(host_.reports[i].final, 0);
  EXPECT_EQ(host_.reports.back().final, 1);
  EXPECT_EQ(host_.reports.back().part, static_cast<WParam>(RangeSlider::kRightHandle));
  EXPECT_DOUBLE_EQ(host_.slider.Right(), 73.0);
  EXPECT_DOUBLE_EQ(host_.slider.Left(), 0.0);

  // The span moves both ends and stops at the range's end.
  host_.reports.clear();
  // Now left = 0 (handle 0..16) and right = 73 (handle 89..105), so client x 40 lies on the span.
  const win::Point span = On({40, 5});
  win::RouteMouseButton(span, win::MouseButton::kLeft, true);
  // The press and release are 500 pixels apart. The span keeps its width of 73 and stops at the
  // maximum: right 146, left 146 - 73 = 73.
  win::RouteMouseButton({span.x + 500, span.y}, win::MouseButton::kLeft, false);
  EXPECT_EQ(host_.reports.back().part, static_cast<WParam>(RangeSlider::kSpan));
  EXPECT_DOUBLE_EQ(host_.slider.Right(), 146.0);
  EXPECT_DOUBLE_EQ(host_.slider.Left(), 73.0);

  // The left handle cannot pass the right one.
  const win::Point leftHandle = On({73 + 8, 5});
  win::RouteMouseButton(leftHandle, win::MouseButton::kLeft, true);
  win::RouteMouseButton({leftHandle.x + 300, leftHandle.y}, win::MouseButton::kLeft, false);
  EXPECT_DOUBLE_EQ(host_.slider.Left(), 146.0);
  EXPECT_EQ(host_.reports.back().part, static_cast<WParam>(RangeSlider::kLeftHandle));
}

TEST_F(RangeSliderTest, AnEmptyRangeNeverDividesByZeroAndCannotBeDragged) {
  // With min equal to max, the position formula's divisor would be zero. The slider reports itself
  // out of order, so a press at the left handle's spot reports nothing and Left stays finite.
  host_.slider.SetMinMax(0, 0);
  host_.slider.SetRange(0, 0);
  EXPECT_FALSE(host_.slider.InOrder());
  const win::Point p = On({8, 5});
  win::RouteMouseButton(p, win::MouseButton::kLeft, true);
  win::RouteMouseButton({p.x + 50, p.y}, win::MouseButton::kLeft, false);
  EXPECT_TRUE(host_.reports.empty());
  EXPECT_TRUE(std::isfinite(host_.slider.Left()));
  Pump();  // and it paints
}

// Without pictures the kit draws its own slider over the parent: the groove
// across the middle, the span between the handles in the selection colour,
// and two raised handles with arrows pointing into the span.
class RangeSliderOwnLookTest : public AppTest {
 protected:
  // No SetPictures here, so the slider draws its own look.
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(host_.CreateModeless());
  }
  win::Bitmap Picture() {
    Pump();
    return win::CaptureWindow(host_.Handle());
  }
  SliderHost host_;
};

TEST_F(RangeSliderOwnLookTest, DrawsTheGrooveTheSpanAndBothHandlesWhereTheValuesPutThem) {
  host_.slider.SetMinMax(0, 100);
  host_.slider.SetRange(25, 75);  // x = 37, g = 110
  const win::Bitmap picture = Picture();
  // The picture is written to a screenshots folder beside the program folder, for people to
  // inspect. Only the save's success is checked.
  const std::filesystem::path folder = win::ProgramFolder().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(picture.SavePng(folder / "range-slider-own-look.png"));
  // mid is row 7 of the 14-high control, the groove's middle row.
  const int left = 20, top = 20, mid = top + 7;  // the slider's place in the dialog
  // The handles: raised faces the control's height, each with its arrow.
  for (const int h : {left + 37, left + 110 + 16}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(picture.PixelColor(h, top), colors::kLight);
    EXPECT_EQ(picture.PixelColor(h + 15, top + 13), colors::kDarkShadow);
    EXPECT_EQ(picture.PixelColor(h + 2, top + 2), RangeSlider::kHandleFace);
    EXPECT_EQ(picture.PixelColor(h + 2, top + 11), RangeSlider::kHandleFace);
  }
  // The start handle's arrow tip is 10 pixels into its face and points right, into the span. The
  // end handle's tip is 5 pixels in and points left.
  EXPECT_EQ(picture.PixelColor(left + 37 + 10, mid), RangeSlider::kArrowColor) << "start arrow tip";
  EXPECT_EQ(picture.PixelColor(left + 37 + 7, mid - 3), RangeSlider::kArrowColor);
  EXPECT_EQ(picture.PixelColor(left + 37 + 11, mid), RangeSlider::kHandleFace) << "nothing past the tip";
  EXPECT_EQ(picture.PixelColor(left + 126 + 5, mid), RangeSlider::kArrowColor) << "end arrow tip";
  EXPECT_EQ(picture.PixelColor(left + 126 + 4, mid), RangeSlider::kHandleFace);
  // The span fills the groove between the handles, and only there.
  for (const int x : {left + 37 + 16, left + 80, left + 125}) EXPECT_EQ(picture.PixelColor(x, mid), RangeSlider::kSpanColor) << x;
  EXPECT_EQ(picture.PixelColor(left + 20, mid), colors::kFace) << "the groove left of the span";
  EXPECT_EQ(picture.PixelColor(left + 160, mid), colors::kFace) << "the groove right of the span";
  EXPECT_EQ(picture.PixelColor(left + 80, top + 3), colors::kShadow) << "the groove's sunken top";
  EXPECT_EQ(picture.PixelColor(left + 80, top + 1), kBack) << "above the groove the parent shows";
  EXPECT_EQ(picture.PixelColor(left + 2, mid), kBack) << "beyond the groove's ends too";

  // A drag of the end handle: the span follows it.
  const win::Point grab = win::ClientToScreen(host_.slider.Handle(), {110 + 24, 7});
  win::RouteMouseMove(grab);
  win::RouteMouseButton(grab, win::MouseButton::kLeft, true);
  win::RouteMouseMove({grab.x - 40, grab.y});
  win::RouteMouseButton({grab.x - 40, grab.y}, win::MouseButton::kLeft, false);
  const int g = host_.slider.RightHandleX();
  // Forty pixels left of g = 110 gives 70. The check allows one pixel of rounding between pixel
  // and value.
  ASSERT_NEAR(g, 70, 1);
  const win::Bitmap dragged = Picture();
  EXPECT_EQ(dragged.PixelColor(left + 80, mid), RangeSlider::kSpanColor);
  // After the drag, x 120 lies right of the end handle's new face (86..102), so the groove shows
  // there again.
  EXPECT_EQ(dragged.PixelColor(left + g + 16 + 2, top + 2), RangeSlider::kHandleFace) << "the end handle moved";
  EXPECT_EQ(dragged.PixelColor(left + 120, mid), colors::kFace) << "the groove where the span was";

  // Out of order: the groove alone.
  host_.slider.SetRange(80, 20);
  const win::Bitmap track = Picture();
  EXPECT_EQ(track.PixelColor(left + 80, mid), colors::kFace);
  // The start handle's old face now shows the parent's background.
  EXPECT_EQ(track.PixelColor(left + 37 + 2, top + 2), kBack);

  // A play mark stands over the kit's own look too.
  host_.slider.SetRange(25, 75);
  host_.slider.SetMark(50);
  const win::Bitmap marked = Picture();
  // 50 of 0..100 gives 73 pixels, placed after the 16-pixel handle width.
  EXPECT_EQ(marked.PixelColor(left + 16 + 73, mid), win::RGB(255, 255, 255));
  EXPECT_EQ(marked.PixelColor(left + 16 + 73, top + 13), win::RGB(255, 255, 255)) << "the mark's full height";
}

// The mark stands where a handle edge for its value meets the span
// (16 + x), is drawn over handles and span alike, moves neither value,
// reports nothing and goes when it is taken away.
TEST_F(RangeSliderTest, AMarkStandsAtItsValueAndMovesNothing) {
  host_.slider.SetMinMax(0, 100);
  host_.slider.SetRange(25, 75);
  // -1 means there is no mark.
  EXPECT_EQ(host_.slider.MarkX(), -1);
  const int left = 20;  // the slider's place in the dialog
  const struct {
    double value;
    int x;
  } cases[] = {{50, 16 + 73}, {0, 16}, {100, 16 + 146}, {-5, 16}, {250, 16 + 146}, {25, 16 + 37}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    host_.slider.SetMark(c.value);
    EXPECT_EQ(host_.slider.MarkX(), c.x);
    Pump();
    const win::Bitmap picture = win::CaptureWindow(host_.Handle());
    EXPECT_EQ(picture.PixelColor(left + c.x, 25), win::RGB(255, 255, 255));
    EXPECT_EQ(picture.PixelColor(left + c.x, 32), win::RGB(255, 255, 255)) << "the mark's full height";
    // The mark is one pixel wide; the pixels on either side keep a dark colour.
    EXPECT_EQ(picture.PixelColor(left + c.x - 1, 25), win::RGB(32, 32, 32));
    EXPECT_EQ(picture.PixelColor(left + c.x + 1, 25), win::RGB(32, 32, 32));
  }
  EXPECT_DOUBLE_EQ(host_.slider.Left(), 25.0);
  EXPECT_DOUBLE_EQ(host_.slider.Right(), 75.0);
  EXPECT_TRUE(host_.reports.empty());

  host_.slider.SetMark(std::nullopt);
  EXPECT_EQ(host_.slider.MarkX(), -1);
  Pump();
  const win::Bitmap after = win::CaptureWindow(host_.Handle());
  // Slider x 54 on row 12, below the track, shows the parent again once the mark is removed.
  EXPECT_EQ(after.PixelColor(left + 16 + 37 + 1, 32), kBack) << "gone with the mark";
  // An empty range draws no mark.
  host_.slider.SetMark(10);
  host_.slider.SetMinMax(0, 0);
  EXPECT_EQ(host_.slider.MarkX(), -1);
}

TEST_F(RangeSliderTest, TheChangeMessageIsRegisteredByTheKitsName) {
  // Any window that registers the same string gets the same message id. Registered ids lie at or
  // above kFirstRegisteredMessage.
  EXPECT_EQ(RangeSlider::ChangedMessage(),
            win::RegisterWindowMessage("RANGE_CHANGED{2E7439A4-12DB-42a2-BB95-3462B3EC39CE}CRangeSlider"));
  EXPECT_GE(RangeSlider::ChangedMessage(), win::kFirstRegisteredMessage);
}

}  // namespace
