// The skinned picture button: which picture shows in which state, the
// mask's shape for drawing and for the mouse, and the caption over it.

#include "skin/cx_skin_button.h"

#include <gtest/gtest.h>

#include "platform/app/dialog.h"
#include "platform/win/drawing/skin_resources.h"
#include "tests/companions/message_box_fixture.h"

namespace {

using namespace convtest;

// Control ID the host gives the skinned button and maps its click command to.
constexpr int kButtonId = 1000;
// Background the host paints on erase; a pixel still this colour after drawing means the button
// left it uncovered, which the mask test relies on.
constexpr win::COLORREF kHostColor = win::RGB(12, 34, 56);

// Popup dialog holding one button at (20, 30), sized 70 by 22, with the button style chosen per
// test; the caption starts with six blanks so the centring test can tell visible characters from
// padding.
class Host : public app::Dialog {
 public:
  explicit Host(std::uint32_t buttonStyle) {
    app::DialogLayout layout;
    layout.rect = win::Rect::FromSize(50, 50, 200, 100);
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    layout.font = win::Font{"Tahoma", 11, win::FW_NORMAL};
    layout.items = {{kButtonId, "Button", win::Rect::FromSize(20, 30, 70, 22), win::WS_VISIBLE | buttonStyle,
                     "      Browse"}};
    SetLayout(layout);
    // Binding ties the CxSkinButton member to the dialog item, so skin calls on `button` act on
    // the created window.
    BindControl(kButtonId, button);
    // Each BN_CLICKED from the button adds one to clicks, which the mouse test reads after a full
    // press and release.
    MapCommand(kButtonId, app::BN_CLICKED, [this] { ++clicks; });
  }
  CxSkinButton button;
  int clicks = 0;

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    // Erasing fills the whole client area with kHostColor and returns 1, so the default erase does
    // not paint over it.
    if (message == win::WM_ERASEBKGND) {
      reinterpret_cast<win::DeviceContext*>(wParam)->FillRect(win::GetClientRect(Handle()), kHostColor);
      return 1;
    }
    return Dialog::OnMessage(message, wParam, lParam);
  }
};

// Glyph pixels of black text on the light button, smoothing included.
bool IsInk(win::COLORREF c) { return win::GetRValue(c) < 100 && win::GetGValue(c) < 100 && win::GetBValue(c) < 100; }

class CxSkinButtonTest : public ConverterWindowTest {
 protected:
  // A point of the button, on the screen.
  win::Point On(const Host& host, int x, int y) { return win::ClientToScreen(host.button.Handle(), {x, y}); }
  // Pumps pending messages so the button has painted, then reads the captured host at the button's
  // offset (20, 30) plus (x, y), so x and y are button coordinates.
  win::COLORREF PixelOf(const Host& host, int x, int y) {
    Pump();
    return win::CaptureWindow(host.Handle()).PixelColor(20 + x, 30 + y);
  }
};

TEST_F(CxSkinButtonTest, ShowsNormalOverAndDownPicturesAsTheMouseMoves) {
  Host host(app::BS_PUSHBUTTON);
  ASSERT_TRUE(host.CreateModeless());
  const win::Bitmap normal = win::LoadBitmapResource(366);
  const win::Bitmap over = win::LoadBitmapResource(367);
  // Comparing pixels at (3, 3) only proves a face change if the normal and over pictures differ
  // there.
  ASSERT_NE(normal.PixelColor(3, 3), over.PixelColor(3, 3));
  // Normal and down are one picture here; a distinct down picture shows it.
  win::Bitmap down(70, 22);
  // Solid red at the button's full size, so any sampled pixel proves the down face is the one
  // drawn.
  down.Fill(win::RGB(200, 0, 0));
  // Normal and over are cloned so the originals stay for comparison, while down is moved in; the
  // fourth picture is the same one the mask test passes.
  host.button.SetSkin(normal.Clone(), std::move(down), over.Clone(), win::LoadBitmapResource(362));

  EXPECT_EQ(host.button.ShownFace(), CxSkinButton::Face::kNormal);
  EXPECT_EQ(PixelOf(host, 3, 3), normal.PixelColor(3, 3));
  // (35, 11) is the middle of the button, so the move counts as entering it.
  win::RouteMouseMove(On(host, 35, 11));
  EXPECT_EQ(host.button.ShownFace(), CxSkinButton::Face::kOver);
  EXPECT_EQ(PixelOf(host, 3, 3), over.PixelColor(3, 3));
  win::RouteMouseButton(On(host, 35, 11), win::MouseButton::kLeft, true);
  EXPECT_EQ(host.button.ShownFace(), CxSkinButton::Face::kDown);
  EXPECT_EQ(PixelOf(host, 3, 3), win::RGB(200, 0, 0));
  // Releasing over the button completes a click, so the host counts exactly one BN_CLICKED.
  win::RouteMouseButton(On(host, 35, 11), win::MouseButton::kLeft, false);
  EXPECT_EQ(host.clicks, 1);
  // (180, 90) of the host lies outside the button's rectangle from (20, 30) to (90, 52), so the
  // hover ends.
  win::RouteMouseMove(win::ClientToScreen(host.Handle(), {180, 90}));
  EXPECT_EQ(host.button.ShownFace(), CxSkinButton::Face::kNormal);
  EXPECT_TRUE(win::CaptureWindow(host.Handle()).SavePng(ShotPath("skin_button")));
  host.DestroyWindow();
}

TEST_F(CxSkinButtonTest, TheMaskCutsTheShapeForDrawingAndForTheMouse) {
  Host host(app::BS_PUSHBUTTON);
  ASSERT_TRUE(host.CreateModeless());
  host.button.SetSkin(win::LoadBitmapResource(366), {}, win::LoadBitmapResource(367), win::LoadBitmapResource(362));
  // The mask leaves out the rounded corners and the last column.
  EXPECT_EQ(PixelOf(host, 0, 0), kHostColor);
  EXPECT_EQ(PixelOf(host, 69, 11), kHostColor);
  // (35, 2) sits on the top edge away from the corners, where the picture covers the host.
  EXPECT_NE(PixelOf(host, 35, 2), kHostColor);
  // Hit testing follows the mask too: a cut-away corner belongs to the host window, not the
  // button.
  EXPECT_EQ(win::WindowFromPoint(On(host, 0, 0)), host.Handle());
  EXPECT_EQ(win::WindowFromPoint(On(host, 35, 11)), host.button.Handle());
  // Without a mask it is a rectangle again.
  host.button.SetSkin(win::LoadBitmapResource(366), {}, {}, {});
  // Clearing the mask gives the button back its full rectangle, so the same corner now hits the
  // button.
  EXPECT_EQ(win::WindowFromPoint(On(host, 0, 0)), host.button.Handle());
  host.DestroyWindow();
}

TEST_F(CxSkinButtonTest, InCheckBoxModeTheDownPictureShowsWhileChecked) {
  Host host(app::BS_PUSHBUTTON);
  ASSERT_TRUE(host.CreateModeless());
  host.button.SetCheckBoxMode(true);
  // Only three pictures here and no mask, so the whole rectangle is the button.
  host.button.SetSkin(win::LoadBitmapResource(283), win::LoadBitmapResource(282), win::LoadBitmapResource(284));
  win::Point away = win::ClientToScreen(host.Handle(), {180, 90});
  // The move away after each click ends the over state, so ShownFace reports the check state
  // rather than hover.
  Click(On(host, 30, 10));
  win::RouteMouseMove(away);
  EXPECT_EQ(host.button.GetCheck(), app::BST_CHECKED);
  EXPECT_EQ(host.button.ShownFace(), CxSkinButton::Face::kDown);
  // A second click toggles the check back and the normal face returns.
  Click(On(host, 30, 10));
  win::RouteMouseMove(away);
  EXPECT_EQ(host.button.GetCheck(), app::BST_UNCHECKED);
  EXPECT_EQ(host.button.ShownFace(), CxSkinButton::Face::kNormal);
  host.DestroyWindow();
}

TEST_F(CxSkinButtonTest, TheCaptionIsCentredByItsVisibleCharacters) {
  Host host(app::BS_PUSHBUTTON);
  ASSERT_TRUE(host.CreateModeless());
  host.button.SetSkin(win::LoadBitmapResource(366), {}, {}, win::LoadBitmapResource(362));
  // Black text so IsInk can pick glyph pixels out of the light picture.
  host.button.SetTextColor(win::RGB(0, 0, 0));
  Pump();
  const win::Bitmap picture = win::CaptureWindow(host.Handle());
  // left starts above and right below any column, so when no ink is found left stays greater than
  // right and the next assertion fails.
  int left = 1000, right = -1;
  // Scans rows 30 to 51 and columns 20 to 88 of the host, the button's area less its masked last
  // column, storing columns relative to the button.
  for (int y = 30; y < 52; ++y)
    for (int x = 20; x < 89; ++x)
      if (IsInk(picture.PixelColor(x, y))) {
        left = std::min(left, x - 20);
        right = std::max(right, x - 20);
      }
  ASSERT_LT(left, right) << "the caption shows";
  // The ink's middle must lie within 3 pixels of column 35, the button's centre; centring the
  // string with its six leading blanks would push the word to the right.
  EXPECT_NEAR((left + right) / 2.0, 35, 3) << "Browse sits in the middle, blanks or not";
  // Only drawing skips the blanks; the window text still holds them.
  EXPECT_EQ(host.button.Text(), "      Browse") << "the window text keeps its blanks";
  host.DestroyWindow();
}

}  // namespace
