/*
 * Tests the application run loop and the modal message box. InitInstance creates a modeless main
 * dialog and posts three messages in order: one whose handler throws, one that answers the
 * resulting error box, and one that destroys the window. The tests check that the exception text
 * is shown in a box captioned with the application name and that the loop keeps running. Run ends
 * when the main window goes, and it returns ExitInstance's value, which is called once even when
 * initialisation fails. A parameterised test clicks each box button or presses Escape and checks
 * MessageBox's return value.
 */
#include "platform/app/application.h"

#include <gtest/gtest.h>

#include "platform/app/message_box.h"
#include "platform/win/messages/invalid_argument_error.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace app;

// The ids sit above WM_USER so they cannot clash with system messages; InitInstance posts them in
// this order.
constexpr MessageId kThrow = win::WM_USER + 20;
constexpr MessageId kAnswerBox = win::WM_USER + 21;
constexpr MessageId kQuit = win::WM_USER + 22;

// Finds a top-level window other than except that owns the message-text control, which marks it as
// a message box; returns 0 when no box is open.
win::WindowHandle FindMessageBox(win::WindowHandle except) {
  for (win::WindowHandle top : win::GetTopLevelWindows())
    if (top != except && win::GetDlgItem(top, kMessageTextId)) return top;
  return 0;
}

class MainDialog : public Dialog {
 public:
  std::string seenText;
  std::string seenCaption;

  MainDialog() : Dialog(::Layout({100, 100, 500, 400}, {})) {
    // The throw escapes the handler; the application shows it in a message box and keeps
    // dispatching.
    MapMessage(kThrow, [](WParam, LParam) -> LResult { throw win::InvalidArgumentError(); });
    // Runs while the error box is open: the box's own loop dispatches this queued message, which
    // reads the text and caption and then clicks OK to close the box.
    MapMessage(kAnswerBox, [this](WParam, LParam) -> LResult {
      const win::WindowHandle box = FindMessageBox(Handle());
      seenText = win::GetWindowText(win::GetDlgItem(box, kMessageTextId));
      seenCaption = win::GetWindowText(box);
      AppTest::Click(AppTest::Center(win::GetDlgItem(box, IDOK)));
      return 0;
    });
    // Destroying the main window is what ends Run's loop.
    MapMessage(kQuit, [this](WParam, LParam) -> LResult {
      DestroyWindow();
      return 0;
    });
  }
};

class TestApplication : public Application {
 public:
  using Application::Application;
  MainDialog mainWindow;
  // Set false to make InitInstance fail before any window is created.
  bool initialise = true;
  int exitCalls = 0;

  bool InitInstance() override {
    if (!initialise) return false;
    if (!mainWindow.CreateModeless()) return false;
    SetMainWindow(&mainWindow);
    // The order matters: kAnswerBox must be queued behind kThrow so that the box exists when it is
    // handled, and kQuit must come last.
    mainWindow.Post(kThrow, 0, 0);
    mainWindow.Post(kAnswerBox, 0, 0);
    mainWindow.Post(kQuit, 0, 0);
    return true;
  }
  int ExitInstance() override {
    ++exitCalls;
    // A marker value that shows Run returns ExitInstance's result.
    return 42;
  }
};

class ApplicationTest : public AppTest {};

TEST_F(ApplicationTest, AHandlerErrorIsShownInAMessageBoxAndTheLoopGoesOn) {
  // Constructing the application makes it Current(), and its name becomes the error box's caption.
  TestApplication application("Quorvix");
  EXPECT_EQ(Application::Current(), &application);
  EXPECT_EQ(application.Run(), 42);
  EXPECT_EQ(application.mainWindow.seenText, "An invalid argument was encountered.");
  EXPECT_EQ(application.mainWindow.seenCaption, "Quorvix");
  EXPECT_EQ(application.exitCalls, 1);
  EXPECT_FALSE(application.mainWindow.IsCreated()) << "the loop ended when the main window went";
}

TEST_F(ApplicationTest, AFailedInitialisationEndsAtOnce) {
  TestApplication application("Quorvix");
  application.initialise = false;
  // Even when initialisation fails, Run calls ExitInstance once and returns its value.
  EXPECT_EQ(application.Run(), 42);
  EXPECT_EQ(application.exitCalls, 1);
}

struct BoxCase {
  const char* name;
  unsigned style;
  int pressed;  // control id to click; 0: Escape
  int expected;
};

class MessageBoxTest : public AppTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, ButtonsAndEscapeAnswer) {
  const BoxCase& c = GetParam();
  // The owner spans x 0..800, so a box centred over it has its middle at x 400, give or take 1 for
  // integer halving.
  Dialog owner(Layout({0, 0, 800, 600}, {}));
  ASSERT_TRUE(owner.CreateModeless());
  // Runs inside MessageBox's modal loop, because the message is posted just before the call.
  owner.MapMessage(kAnswerBox, [&](WParam, LParam) -> LResult {
    const win::WindowHandle box = FindMessageBox(owner.Handle());
    EXPECT_NE(box, 0u);
    const win::Rect r = win::GetWindowRect(box);
    EXPECT_NEAR((r.left + r.right) / 2, 400, 1) << "centred over the owner";
    if (c.pressed) Click(Center(win::GetDlgItem(box, c.pressed)));
    else Key(win::VK_ESCAPE);
    return 0;
  });
  owner.Post(kAnswerBox, 0, 0);
  EXPECT_EQ(MessageBox(owner.Handle(), "Text", "", c.style), c.expected);
}

// Escape maps to IDCANCEL for MB_OK but to IDNO for MB_YESNO, which has no Cancel button.
INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxTest,
                         ::testing::Values(BoxCase{"Ok", MB_OK, IDOK, IDOK}, BoxCase{"OkEscape", MB_OK, 0, IDCANCEL},
                                           BoxCase{"Yes", MB_YESNO | MB_ICONINFORMATION, IDYES, IDYES},
                                           BoxCase{"No", MB_YESNO, IDNO, IDNO}, BoxCase{"YesNoEscape", MB_YESNO, 0, IDNO},
                                           BoxCase{"Cancel", MB_OKCANCEL, IDCANCEL, IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
