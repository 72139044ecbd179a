/*
 * Opens the about box modally and checks it from inside its own modal loop. At the end of
 * initialisation the subclass posts itself a private message. When the loop delivers that message,
 * the test's onShown callback reads the window and then closes it with a click or a key. DoModal
 * returns the code of whatever closed the box, and the tests check that code along with the values
 * the callback recorded once the loop has ended. The fixture points the skin at the converter's
 * folder before any box is built.
 */
#include "companions/about_dlg.h"
#include "converter/converter_about_look.h"

#include <gtest/gtest.h>

#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_tree.h"
#include "tests/companions/shots.h"
#include "tests/support/app_fixture.h"

namespace {

// Acts on the box once its loop runs.
class WatchedAbout : public CAboutDlg {
 public:
  explicit WatchedAbout(std::string title) : CAboutDlg(ConverterAboutLook(), std::move(title)) {}
  // Runs at most once per box, from inside DoModal's loop. If it is left empty, the private
  // message is swallowed and nothing closes the box.
  std::function<void(WatchedAbout&)> onShown;

 protected:
  // Posting instead of calling onShown here means the callback runs only after initialisation has
  // returned and the modal loop is pumping. The clicks and keys it sends therefore reach a running
  // loop.
  bool OnInitDialog() override {
    const bool result = CAboutDlg::OnInitDialog();
    Post(win::WM_USER + 11, 0, 0);
    return result;
  }
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    // The private message ends here, so the base dialog never sees it. Every other message goes to
    // CAboutDlg.
    if (message == win::WM_USER + 11) {
      if (onShown) onShown(*this);
      return 0;
    }
    return CAboutDlg::OnMessage(message, wParam, lParam);
  }
};

class AboutTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    win::SetSkinFolder(std::string(VELK_RESOURCES_DIR) + "/skin/converter");
  }
};

TEST_F(AboutTest, ShowsTheApplicationTitleInItsShapedCentredBox) {
  WatchedAbout about("Velk Video Converter 5.4.2");
  win::Rect rect;
  std::string title;
  // These start at the failing answers, so a box with no window region fails both shape checks
  // instead of passing them by default.
  bool cornerInside = true;
  bool middleInside = false;
  bool shot = false;
  about.onShown = [&](WatchedAbout& box) {
    rect = win::GetWindowRect(box.Handle());
    title = win::GetWindowText(box.Item(ConverterAboutLook().titleId));
    const auto shape = win::GetWindowRgn(box.Handle());
    if (shape) {
      // Region points are relative to the window. The top-left pixel must fall outside the shape
      // because the corner is rounded off, while a point well inside must be covered.
      cornerInside = shape->Contains({0, 0});
      middleInside = shape->Contains({215, 150});
    }
    shot = SaveShot(box.Handle(), "about.png");
    // Clicking OK ends DoModal with IDOK, which the first expectation below checks.
    ClickWindow(box.Item(app::IDOK));
  };
  EXPECT_EQ(about.DoModal(), app::IDOK);
  EXPECT_EQ(title, "Velk Video Converter 5.4.2");
  EXPECT_EQ(rect.Width(), CAboutDlg::kWidth);
  EXPECT_EQ(rect.Height(), CAboutDlg::kHeight);
  const win::Rect screen = win::GetScreenRect();
  // The box is centred on the screen horizontally. For example, a screen from 0 to 1000 and a
  // 400-wide box give a left edge of 0 + (1000 − 400) / 2 = 300.
  EXPECT_EQ(rect.left, screen.left + (screen.Width() - CAboutDlg::kWidth) / 2);
  EXPECT_FALSE(cornerInside) << "the rounded corner is cut from the shape";
  EXPECT_TRUE(middleInside);
  EXPECT_TRUE(shot);
}

TEST_F(AboutTest, TheCloseButtonAndEscapeCancel) {
  // The same box is closed both ways, once with the close control and once with the Escape key,
  // and each must yield IDCANCEL.
  for (bool useKey : {false, true}) {
    WatchedAbout about("Velk Video Converter");
    about.onShown = [&](WatchedAbout& box) {
      if (useKey) {
        Key(win::VK_ESCAPE);
      } else {
        ClickWindow(box.Item(ConverterAboutLook().closeId));
      }
    };
    EXPECT_EQ(about.DoModal(), app::IDCANCEL) << (useKey ? "Escape" : "close button");
  }
}

}  // namespace
