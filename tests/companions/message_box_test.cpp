// The skinned message box as the programs show it: every style's icon,
// title and buttons, what each way of closing it answers, its size from the
// text's real metrics, long texts kept on the screen, both programs' looks,
// and calls from other threads carried to the UI thread.

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "companions/display_text.h"
#include "companions/message_box_courier.h"
#include "companions/message_box_dlg.h"
#include "companions/show_message_box.h"
#include "platform/app/dialog.h"
#include "platform/win/drawing/device_context.h"
#include "tests/companions/message_box_fixture.h"

namespace {

using namespace convtest;

// How a test ends the box.
enum class Close { kFirst, kSecond, kCloseButton, kEscape, kEnter, kWindowManager };

// One style case: the caption passed in, the style bits, how the test ends the box, the answer
// expected and what the box must show; iconKind indexes the look's icon list in the order noted.
struct BoxCase {
  const char* name;
  std::string caption;
  unsigned style;
  Close close;
  int expected;
  std::string title;
  int iconKind;  // error, warning, question, information
  std::string first;
  std::string second;  // empty: hidden
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxVariants : public ConverterWindowTest, public ::testing::WithParamInterface<BoxCase> {};

// Layout for a visible popup owner with the given title and screen rectangle.
app::DialogLayout OwnerLayout(const std::string& caption, const win::Rect& rect) {
  app::DialogLayout layout;
  layout.caption = caption;
  layout.rect = rect;
  layout.style = win::WS_POPUP | win::WS_VISIBLE;
  return layout;
}

// Screen centre of one item of the box, for clicking it.
win::Point CenterOf(win::WindowHandle box, int id) { return ConverterWindowTest::Center(win::GetDlgItem(box, id)); }

TEST_P(MessageBoxVariants, ShowTheirIconTitleAndButtonsAndAnswerTheButtonCode) {
  const BoxCase& c = GetParam();
  // The owner at (100, 100), 800 by 530, has its centre at (500, 365), which the box must share
  // within a pixel.
  app::Dialog owner(OwnerLayout("Owner", win::Rect::FromSize(100, 100, 800, 530)));
  ASSERT_TRUE(owner.CreateModeless());
  // The icon this case's kind should draw, taken from the converter look's icon table.
  const win::Bitmap expectedIcon = win::LoadIconResource(kConverterMessageBoxLook.icons[c.iconKind]);
  ASSERT_FALSE(expectedIcon.IsEmpty());

  // ShowMessageBox runs a modal loop and returns only once the box closes, so the checks and the
  // closing step are queued first through BoxHand, which runs them from inside that loop.
  BoxHand hand;
  hand.Next([&](win::WindowHandle box) {
    ASSERT_NE(box, 0u);
    MessageBoxDlg* dlg = BoxObject(box);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->TitleText(), c.title);
    EXPECT_EQ(win::GetWindowText(box), c.title) << "the window is named by its title";
    // Item 1 is the first button and item 2 the second; their window text keeps the leading blanks
    // of the label constants.
    EXPECT_EQ(win::GetWindowText(win::GetDlgItem(box, 1)), c.first);
    const win::WindowHandle second = win::GetDlgItem(box, 2);
    EXPECT_EQ(win::IsWindowVisible(second), !c.second.empty());
    if (!c.second.empty()) {
      EXPECT_EQ(win::GetWindowText(second), c.second);
    }
    EXPECT_FALSE(win::IsWindowEnabled(owner.Handle())) << "the box is modal to its owner";

    const win::Bitmap picture = win::CaptureWindow(box);
    ASSERT_TRUE(picture.SavePng(ShotPath(std::string("message_box_") + c.name)));
    // The icon of the style, drawn at (10, (H - 32) / 2).
    const win::Rect icon = dlg->Geometry().icon;
    // Only fully opaque icon pixels are compared, since the others blend with the background; more
    // than 100 exact matches out of up to 1024 are required.
    int same = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (expectedIcon.PixelAlpha(x, y) == 255)
          same += picture.PixelColor(icon.left + x, icon.top + y) == expectedIcon.PixelColor(x, y);
    EXPECT_GT(same, 100) << "icon " << c.iconKind;
    // Centred over the owner's client area.
    const win::Rect r = win::GetWindowRect(box);
    EXPECT_NEAR((r.left + r.right) / 2, 100 + 400, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 100 + 265, 1);

    // Each way of closing: clicking a button, pressing a key, or posting WM_CLOSE as a window
    // manager would.
    switch (c.close) {
      case Close::kFirst: Click(CenterOf(box, 1)); break;
      case Close::kSecond: Click(CenterOf(box, 2)); break;
      // (close.left + 6, 6) lies inside the close button, whose rectangle starts at y 1 in the
      // converter look.
      case Close::kCloseButton: Click(win::ClientToScreen(box, {dlg->Geometry().close.left + 6, 6})); break;
      case Close::kEscape: Key(win::VK_ESCAPE); break;
      case Close::kEnter: Key(win::VK_RETURN); break;
      case Close::kWindowManager: win::PostMessage(box, win::WM_CLOSE, 0, 0); break;
    }
  });
  // Answers in the table: 1 for the first button of an OK box, 2 for Cancel or any other close of
  // an OK box, 6 for Yes and 7 for No or any other close of a yes-no box.
  EXPECT_EQ(ShowMessageBox(c.caption, owner.Handle(), "The output folder is ready.", c.style), c.expected);
  // acted shows the queued action ran inside the modal loop.
  EXPECT_TRUE(hand.acted);
  EXPECT_EQ(FindMessageBox(), 0u) << "the box is gone";
  // The owner is enabled again once the box is gone.
  EXPECT_TRUE(win::IsWindowEnabled(owner.Handle()));
  owner.DestroyWindow();
}

// Button labels carry leading blanks, which their window text keeps.
const std::string kOk = "         OK";
const std::string kCancel = "      Cancel";
const std::string kYes = "         Yes";
const std::string kNo = "          No";

// Read from the table: the low digit picks the buttons (0 OK, 1 OK and Cancel, 4 Yes and No) and
// 0x10, 0x20, 0x30 and 0x40 pick error, question, warning and information; an empty caption titles
// the box with the icon's word, any other caption replaces it.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxVariants,
    ::testing::Values(
        BoxCase{"InformationOk", "", 0x00, Close::kFirst, 1, "Information", 3, kOk, ""},
        BoxCase{"InformationOkEnter", "", 0x40, Close::kEnter, 1, "Information", 3, kOk, ""},
        BoxCase{"OkClosedByCloseButton", "", 0x00, Close::kCloseButton, 2, "Information", 3, kOk, ""},
        BoxCase{"OkClosedByEscape", "", 0x00, Close::kEscape, 2, "Information", 3, kOk, ""},
        BoxCase{"OkClosedByWindowManager", "", 0x00, Close::kWindowManager, 2, "Information", 3, kOk, ""},
        BoxCase{"ErrorWord", "", 0x10, Close::kFirst, 1, "Error", 0, kOk, ""},
        BoxCase{"QuestionWord", "", 0x20, Close::kFirst, 1, "Question", 2, kOk, ""},
        BoxCase{"WarningOk", "", 0x30, Close::kFirst, 1, "Warning", 1, kOk, ""},
        BoxCase{"CaptionReplacesTheWord", "information", 0x00, Close::kFirst, 1, "information", 3, kOk, ""},
        BoxCase{"CaptionKeepsTheErrorIcon", "Error", 0x10, Close::kFirst, 1, "Error", 0, kOk, ""},
        BoxCase{"OkCancelOk", "", 0x01, Close::kFirst, 1, "Information", 3, kOk, kCancel},
        BoxCase{"OkCancelCancel", "", 0x01, Close::kSecond, 2, "Information", 3, kOk, kCancel},
        BoxCase{"OkCancelEscape", "", 0x31, Close::kEscape, 2, "Warning", 1, kOk, kCancel},
        BoxCase{"YesNoYes", "Information", 0x44, Close::kFirst, 6, "Information", 3, kYes, kNo},
        BoxCase{"YesNoYesByEnter", "", 0x44, Close::kEnter, 6, "Information", 3, kYes, kNo},
        BoxCase{"YesNoNo", "", 0x44, Close::kSecond, 7, "Information", 3, kYes, kNo},
        BoxCase{"YesNoCloseButton", "", 0x44, Close::kCloseButton, 7, "Information", 3, kYes, kNo},
        BoxCase{"YesNoEscape", "", 0x24, Close::kEscape, 7, "Question", 2, kYes, kNo},
        BoxCase{"YesNoWindowManager", "", 0x14, Close::kWindowManager, 7, "Error", 0, kYes, kNo}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs one box and hands its dialog object and picture to `look`, then
// presses its first button.
template <typename Look>
int ShowAndLook(const std::string& caption, win::WindowHandle owner, const std::string& text, unsigned style,
                const std::string& shot, Look look) {
  BoxHand hand;
  hand.Next([&](win::WindowHandle box) {
    ASSERT_NE(box, 0u);
    // The picture is taken before look runs and before the click closes the box.
    const win::Bitmap picture = win::CaptureWindow(box);
    if (!shot.empty()) {
      EXPECT_TRUE(picture.SavePng(ShotPath(shot)));
    }
    look(*BoxObject(box), picture);
    // Presses the first button, so every box shown this way answers with its first button's code.
    ConverterWindowTest::Click(CenterOf(box, 1));
  });
  const int result = ShowMessageBox(caption, owner, text, style);
  EXPECT_TRUE(hand.acted);
  return result;
}

// The columns of `area` that hold any pixel of `ink`.
std::pair<int, int> InkColumns(const win::Bitmap& picture, const win::Rect& area, win::COLORREF ink) {
  // first starts past the right edge and last before the left, so an area without ink gives first
  // greater than last, which callers check with left < right.
  int first = area.right;
  int last = area.left - 1;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (picture.PixelColor(x, y) == ink) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

class MessageBoxSizing : public ConverterWindowTest {};

TEST_F(MessageBoxSizing, TheTextAreaIsTheWidestLineInTheTextsOwnFontPlusMargins) {
  const std::string text = "Conversion finished.\nThe files are in the output folder you chose before.";
  // A memory context measures each line in the font the test name calls the text's own.
  win::DeviceContext measure;
  measure.SelectFont(win::Font{"Tahoma", 11, win::FW_BOLD});
  const int first = measure.GetTextExtent("Conversion finished.").cx;
  const int second = measure.GetTextExtent("The files are in the output folder you chose before.").cx;
  // The second line must be more than 10 wider than the first, so it alone decides the width.
  ASSERT_GT(second, first + 10);
  ShowAndLook("", 0, text, 0, "message_box_two_lines", [&](MessageBoxDlg& box, const win::Bitmap& picture) {
    const MessageBoxGeometry& g = box.Geometry();
    // The text area is the longest line plus 20, and the box is that plus 50, with 180 at least.
    EXPECT_EQ(g.textWidth, second + 20);
    EXPECT_EQ(g.box.Width(), std::max(180, second + 70));
    EXPECT_EQ(g.box.Height(), g.textHeight + 100);
    // Every line's glyphs lie inside the text area, clear of its right edge.
    const auto [left, right] = InkColumns(picture, g.text, win::RGB(0, 0, 0));
    EXPECT_GE(left, g.text.left);
    EXPECT_LE(right, g.text.right - 10);
    // Allowing 4 pixels under the measured width covers blank columns at the glyphs' edges.
    EXPECT_GT(right - left, second - 4) << "the long line shows in full";
  });
}

TEST_F(MessageBoxSizing, ALongPathWrapsWithinTheScreenAndShowsEveryCharacter) {
  std::string path = "/home/user/Videos";
  while (path.size() < 400) path += "/A folder with a long name";
  path += "/clip.avi";
  // The path holds no line break of its own, so any breaks in the shown text come from wrapping.
  const std::string text = "Cannot create the output folder:\n" + path;
  ShowAndLook("Error", 0, text, 0x10, "message_box_long_path", [&](MessageBoxDlg& box, const win::Bitmap&) {
    const MessageBoxGeometry& g = box.Geometry();
    const win::Rect screen = win::GetScreenRect();
    EXPECT_LE(g.box.Width(), screen.Width() - 2 * kMessageBoxScreenMargin);
    EXPECT_GE(g.box.left, screen.left);
    EXPECT_LE(g.box.right, screen.right);
    const std::string shown = box.MessageText();
    EXPECT_GT(std::count(shown.begin(), shown.end(), '\n'), 2);
    // Wrapping may add breaks or put them in place of spaces, so both are removed before comparing
    // with the original text.
    auto without = [](std::string t) {
      std::erase_if(t, [](char c) { return c == ' ' || c == '\n'; });
      return t;
    };
    EXPECT_EQ(without(shown), without(text));
  });
}

TEST_F(MessageBoxSizing, AMessageLongerThanTheTextKeepsIsCutTo1023Characters) {
  // 1500 letters with no spaces: beyond the 1023-character limit and wider than the screen.
  const std::string text(1500, 'x');
  ShowAndLook("", 0, text, 0, "", [&](MessageBoxDlg& box, const win::Bitmap&) {
    // The first 1023 characters, wrapped to stay on the screen.
    std::string shown = box.MessageText();
    EXPECT_GT(std::count(shown.begin(), shown.end(), '\n'), 0);
    std::erase(shown, '\n');
    // Only 1023 of the 1500 letters remain once the breaks are removed.
    EXPECT_EQ(shown, std::string(1023, 'x'));
    EXPECT_LE(box.Geometry().box.Width(), win::GetScreenRect().Width());
  });
}

// Text that is not UTF-8 (a path of a Linux file name, runs of bytes that
// continue no character) shows each bad byte as U+FFFD, wrapped like any
// other text, and the box comes up and goes. A bad byte is one character
// of the 1023 the box shows, though it is three bytes as U+FFFD: a message
// within them keeps its end, the reason after the path.
TEST_F(MessageBoxSizing, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
  const std::string kShown = "\xEF\xBF\xBD";  // U+FFFD
  // The expected text turns every byte of 0x80 or above into U+FFFD, which fits because every such
  // byte in these cases is bad on its own.
  auto shownAs = [&](const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += static_cast<unsigned char>(c) >= 0x80 ? kShown : std::string(1, c);
    return out;
  };
  std::string folder = "/home/user/";
  // Four levels of 150 bytes of 0xE9, 600 bad bytes in all.
  for (int level = 0; level < 4; ++level) folder += std::string(150, '\xE9') + "/";
  struct Case {
    const char* name;
    std::string text;
    std::string shot;
  };
  const Case cases[] = {
      {"300 bad bytes", "Bad bytes:\n" + std::string(300, '\x80') + "\nend", "message_box_bad_bytes"},
      {"700 bad bytes", "Bad bytes:\n" + std::string(700, '\x80') + "\nend", ""},
      {"a path of 600 bad bytes and the reason",
       "The output of \"" + folder + "caf\xE9.avi\" cannot be written: the disk is full.", "message_box_bad_path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every input fits the 1023 limit in bytes, so the whole message must show even though each
    // bad byte grows to three bytes.
    ASSERT_LE(c.text.size(), 1023u);
    ShowAndLook("", 0, c.text, 0, c.shot, [&](MessageBoxDlg& box, const win::Bitmap&) {
      std::string shown = box.MessageText();
      // The shown text must already be valid UTF-8, so ValidUtf8 leaves it unchanged.
      EXPECT_EQ(ValidUtf8(shown), shown);
      EXPECT_LE(box.Geometry().box.Width(), win::GetScreenRect().Width());
      EXPECT_GT(std::count(shown.begin(), shown.end(), '\n'), 2) << "the run is wrapped";
      std::erase(shown, '\n');
      std::string expected = shownAs(c.text);
      std::erase(expected, '\n');
      // A break may take the place of a space.
      auto withoutSpaces = [](std::string t) {
        std::erase(t, ' ');
        return t;
      };
      EXPECT_EQ(withoutSpaces(shown), withoutSpaces(expected));
    });
  }
}

// A message longer than the box keeps is cut after its first 1023
// characters, each bad byte one of them.
TEST_F(MessageBoxSizing, ALongRunOfBadBytesShowsAsItsFirst1023Characters) {
  const std::string kShown = "\xEF\xBF\xBD";  // U+FFFD
  // "Bad:" and 1500 bad bytes: 4 plain characters plus 1019 replacements make the 1023 the box
  // keeps.
  ShowAndLook("", 0, "Bad:" + std::string(1500, '\x80'), 0, "", [&](MessageBoxDlg& box, const win::Bitmap&) {
    std::string shown = box.MessageText();
    std::erase(shown, '\n');
    EXPECT_EQ(shown.rfind("Bad:", 0), 0u);
    std::size_t replacements = 0;
    // Counts consecutive replacements after the 4-character prefix until anything else appears.
    for (std::size_t at = 4; shown.compare(at, kShown.size(), kShown) == 0; at += kShown.size()) ++replacements;
    EXPECT_EQ(replacements, 1019u);
    // Nothing follows the replacements, so the cut falls right after the 1023rd character.
    EXPECT_EQ(shown.size(), 4 + replacements * kShown.size());
  });
}

TEST_F(MessageBoxSizing, WithoutAnOwnerItCentresOverTheScreen) {
  // With owner 0 the box centres on the 1024 by 768 screen, at (512, 384).
  ShowAndLook("", 0, "Please add files first.", 0, "", [&](MessageBoxDlg& box, const win::Bitmap&) {
    const win::Rect r = box.Geometry().box;
    EXPECT_NEAR((r.left + r.right) / 2, kScreen.cx / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, kScreen.cy / 2, 1);
  });
}

TEST_F(MessageBoxSizing, ItIsDraggedByItsBody) {
  ShowAndLook("", 0, "Please add files first.", 0, "", [&](MessageBoxDlg& box, const win::Bitmap&) {
    const win::Rect g = box.Geometry().box;
    // A point 100 right of and 20 below the box's top-left reports the caption code, so dragging
    // the body moves the box.
    const win::HitTarget body = win::HitTest({g.left + 100, g.top + 20});
    EXPECT_EQ(body.window, box.Handle());
    EXPECT_EQ(body.code, win::HTCAPTION);
    // (text.left + 5, 55) lies inside the text area, whose top is 50 in the converter look.
    const win::HitTarget text = win::HitTest(win::ClientToScreen(box.Handle(), {box.Geometry().text.left + 5, 55}));
    EXPECT_EQ(text.code, win::HTCAPTION) << "the message text passes the mouse to the box";
  });
}

TEST_F(MessageBoxSizing, TheFrameIsDrawnFromItsNinePictures) {
  ShowAndLook("", 0, "Please add files first.\nThen press Start.", 0x44, "message_box_frame",
              [&](MessageBoxDlg& box, const win::Bitmap& picture) {
                const int w = box.Geometry().box.Width();
                const int h = box.Geometry().box.Height();
                // Each check compares one pixel of the capture with a pixel of a frame picture at
                // the matching place: the top-left corner, the top edge, the bottom-right corner
                // and the inside.
                const win::Bitmap topLeft = win::LoadBitmapResource(382);
                const win::Bitmap top = win::LoadBitmapResource(377);
                const win::Bitmap bottomRight = win::LoadBitmapResource(384);
                const win::Bitmap centre = win::LoadBitmapResource(378);
                EXPECT_EQ(picture.PixelColor(0, 0), topLeft.PixelColor(0, 0));
                EXPECT_EQ(picture.PixelColor(w / 2, 3), top.PixelColor(3, 3));
                EXPECT_EQ(picture.PixelColor(w - 1, h - 1), bottomRight.PixelColor(7, 35));
                EXPECT_EQ(picture.PixelColor(w - 20, h / 2), centre.PixelColor(0, 0));
              });
}

// Keeps the converter fixture's display and teardown but installs the ripper's skin folder and
// look on top; the base TearDown restores the defaults.
class RipperMessageBox : public ConverterWindowTest {
 protected:
  void SetUp() override {
    ConverterWindowTest::SetUp();
    win::SetSkinFolder(SkinOf("ripper"));
    InstallMessageBoxLook(kRipperMessageBoxLook);
  }
};

TEST_F(RipperMessageBox, ShowsTheRippersPicturesWhiteTextAndItsCloseButton) {
  const int result = ShowAndLook(
      "warning", 0, "Please insert a DVD disc.", 0x34, "message_box_ripper",
      [&](MessageBoxDlg& box, const win::Bitmap& picture) {
        const MessageBoxGeometry& g = box.Geometry();
        const int w = g.box.Width();
        // In this look item 1161 exists and item 1044 does not, and 1161 has the close button's
        // rectangle from the geometry test.
        EXPECT_NE(win::GetDlgItem(box.Handle(), 1161), 0u);
        EXPECT_EQ(win::GetDlgItem(box.Handle(), 1044), 0u);
        EXPECT_EQ(win::GetWindowRectInParent(win::GetDlgItem(box.Handle(), 1161)), win::Rect::FromSize(w - 40, 2, 39, 14));
        EXPECT_EQ(g.firstButton.top, g.box.Height() - 40);
        // White pixels inside the text area show the message is drawn in white.
        const auto [left, right] = InkColumns(picture, g.text, win::RGB(255, 255, 255));
        EXPECT_LT(left, right) << "the message is white";
        const win::Bitmap warning = win::LoadIconResource(436);
        EXPECT_EQ(picture.PixelColor(g.icon.left + 16, g.icon.top + 16), warning.PixelColor(16, 16));
        EXPECT_EQ(picture.PixelColor(w / 2, 10), win::LoadBitmapResource(421).PixelColor(3, 10));
      });
  // 6 is the first button's answer, as in the yes-no cases.
  EXPECT_EQ(result, 6);
}

TEST_F(RipperMessageBox, WithoutACentreRectangleItCentresOverAShownOwner) {
  app::Dialog owner(OwnerLayout("Settings", win::Rect::FromSize(50, 60, 300, 200)));
  ASSERT_TRUE(owner.CreateModeless());
  BoxHand hand;
  hand.Next([&](win::WindowHandle box) {
    const win::Rect r = win::GetWindowRect(box);
    // The owner at (50, 60), 300 by 200, has its centre at (200, 160).
    EXPECT_NEAR((r.left + r.right) / 2, 200, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 160, 1);
    // Escape ends this OK box with 2.
    Key(win::VK_ESCAPE);
  });
  EXPECT_EQ(ShowMessageBoxUncentred("information", owner.Handle(), "Saved.", 0x40), 2);
  owner.DestroyWindow();
}

class MessageBoxThreads : public ConverterWindowTest {};

TEST_F(MessageBoxThreads, AWorkerThreadsBoxRunsOnTheUiThreadAndItsAnswerGoesBack) {
  // The courier made on this thread is what a worker's box is carried to; without one a worker's
  // box is refused, as the next test shows.
  MessageBoxCourier courier;
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  BoxHand hand;
  // With wait set, the hand keeps reposting itself until the box appears, since the worker's call
  // arrives at no fixed moment.
  hand.Next(
      [&](win::WindowHandle box) {
        // Found among this thread's windows: the box runs here.
        ASSERT_NE(box, 0u);
        EXPECT_TRUE(win::CaptureWindow(box).SavePng(ShotPath("message_box_from_worker")));
        // Item 2 is No in a yes-no box, hence the 7 checked below.
        Click(CenterOf(box, 2));
      },
      true);
  win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
  std::thread worker([&] {
    // The worker is not the box thread, so ShowMessageBox must hand the call over.
    EXPECT_FALSE(MessageBoxCourier::IsBoxThread());
    answer = ShowMessageBox("Information", 0, "This product has the newest version 6.0,download it right now?", 0x44);
    done = true;
    // Wake lets RunUntil check done again instead of waiting for another message.
    loop.Wake();
  });
  // Runs this thread's loop, which delivers the worker's call and the hand's messages, until the
  // worker has its answer.
  loop.RunUntil([&] { return done.load(); });
  worker.join();
  EXPECT_TRUE(hand.acted);
  EXPECT_EQ(answer, 7);
}

TEST_F(MessageBoxThreads, WithoutAUiThreadToTakeItAWorkersBoxIsRefused) {
  // No courier exists here, so each call returns at once with the answer a close would give.
  int answers[2] = {0, 0};
  std::thread worker([&] {
    answers[0] = ShowMessageBox("", 0, "Offer", 0x44);
    answers[1] = ShowMessageBox("", 0, "Note", 0);
  });
  worker.join();
  EXPECT_EQ(answers[0], 7) << "as if closed: No";
  EXPECT_EQ(answers[1], 2) << "as if closed: Cancel";
  EXPECT_EQ(FindMessageBox(), 0u);
}

TEST_F(MessageBoxThreads, AWorkerStillWaitingWhenTheCourierGoesIsRefused) {
  // Held by pointer so it can be destroyed while the worker may still be waiting.
  auto courier = std::make_unique<MessageBoxCourier>();
  std::atomic<bool> sent{false};
  std::atomic<int> late{0};
  std::thread worker([&] {
    // sent is set just before the call, so the main thread knows the worker has started, though
    // not that its call has reached the courier.
    sent = true;
    late = ShowMessageBox("", 0, "Offer", 0x44);
  });
  while (!sent) std::this_thread::yield();
  // The program ends before its UI thread looks at the call.
  courier.reset();
  // Destroying the courier must release the waiting worker with 7, the No answer.
  worker.join();
  EXPECT_EQ(late, 7);
  // Delivers anything still queued; no box may come up from it.
  Pump();
  EXPECT_EQ(FindMessageBox(), 0u);
}

}  // namespace
