// The go-to title, chapter and time choosers over a navigation core on the
// fake DVD graph, and the skinned About box: what they list and select, what
// they pass to the core, what they refuse, and how they look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "companions/message_box_look.h"
#include "platform/app/control_messages.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/activation.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/plain_about_dlg.h"
#include "ripper/chapter_dlg.h"
#include "ripper/dlg_about.h"
#include "ripper/go_to_commands.h"
#include "ripper/ripper_skin.h"
#include "ripper/time_dlg.h"
#include "ripper/title_dlg.h"
#include "tests/ripper/dvd_core_fixture.h"

namespace {

// Skin folder under the build's resources directory; SetUp loads it before any dialog is built, so
// every chooser and About box in these tests draws with the ripper skin.
std::filesystem::path RipperSkin() { return std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper"; }

// Pictures for people to look at: build/screenshots/ripper/NAME.png.
std::filesystem::path ShotPath(const std::string& name) {
  // Screenshots sit beside the program's folder, not inside it; create_directories does nothing
  // when the folder already exists, so each call can make the path again, and it throws if the
  // folder cannot be made.
  const auto folder = win::ProgramFolder().parent_path() / "screenshots" / "ripper";
  std::filesystem::create_directories(folder);
  return folder / (name + ".png");
}

// Runs an action from inside the next modal loop.
class Later : public app::Wnd {
 public:
  // A 1x1 popup that exists only to take the posted message; EXPECT_TRUE reports a failed creation
  // without stopping the test.
  Later() { EXPECT_TRUE(CreateEx("Later", "", win::WS_POPUP, 0, {0, 0, 1, 1}, 0)); }
  // The action is only posted, not run: it runs once a message loop pumps, which here is the modal
  // loop of the call the test makes next (GoToTitle, DoModal). A second Then before that replaces
  // the stored action.
  void Then(std::function<void()> action) {
    action_ = std::move(action);
    Post(win::WM_USER + 7, 0, 0);
  }

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == win::WM_USER + 7 && action_) {
      // Moves the action into a local before calling it, so an action that calls Then again stores
      // the new one without replacing the one that is running.
      auto action = std::move(action_);
      action();
      return 0;
    }
    return Wnd::OnMessage(message, wParam, lParam);
  }

 private:
  std::function<void()> action_;
};

// The modal dialog that runs now: the visible top-level window of that type.
template <typename Dialog>
Dialog* Running() {
  // Hidden windows are skipped, so a dialog that was created but not shown, or already ended and
  // hidden, is not taken; a window with no wrapper gives a null from FromHandle, and dynamic_cast
  // of null stays null. The first match in GetTopLevelWindows' order wins.
  for (win::WindowHandle window : win::GetTopLevelWindows()) {
    if (!win::IsWindowVisible(window)) continue;
    if (auto* dialog = dynamic_cast<Dialog*>(app::Wnd::FromHandle(window))) return dialog;
  }
  return nullptr;
}

void Click(win::WindowHandle window) {
  // Aims at the centre in screen coordinates, truncated by integer division: a rect of 100,50 to
  // 181,74 gives (140,62).
  const win::Rect r = win::GetWindowRect(window);
  const win::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The pointer moves there first, then press and release fall on the same point, as a real click
  // would.
  win::RouteMouseMove(at);
  win::RouteMouseButton(at, win::MouseButton::kLeft, true);
  win::RouteMouseButton(at, win::MouseButton::kLeft, false);
}

// Press then release, so no key is left down for the next step.
void Key(unsigned key) {
  win::RouteKey(key, true);
  win::RouteKey(key, false);
}

// What a user does to change a field: a click into it, Ctrl+A, then the
// new text typed key by key (Backspace for none).
void Retype(app::Edit& edit, const std::string& text) {
  // The click gives the edit the focus, so the Ctrl+A and the typing after it reach that edit;
  // typed text then replaces the whole selection.
  Click(edit.Handle());
  win::RouteKey(win::VK_CONTROL, true);
  Key('A');
  win::RouteKey(win::VK_CONTROL, false);
  // With nothing to type, Backspace deletes the selected text and leaves the field empty.
  if (text.empty()) Key(win::VK_BACK);
  for (const char c : text) {
    // The cast goes through unsigned char so a byte above 127 cannot become a negative key code;
    // each character is a key down, the character itself, and a key up.
    win::RouteKey(static_cast<unsigned char>(c), true);
    win::RouteChar(static_cast<char32_t>(c));
    win::RouteKey(static_cast<unsigned char>(c), false);
  }
}

// When the dialog was not found: fails, and ends whatever modal dialog runs.
void Escape() {
  // ADD_FAILURE marks the test failed but goes on; ending every modal dialog with IDCANCEL lets
  // the modal call under test return instead of waiting forever.
  ADD_FAILURE() << "no chooser runs";
  for (win::WindowHandle window : win::GetTopLevelWindows())
    if (auto* dialog = dynamic_cast<app::Dialog*>(app::Wnd::FromHandle(window)); dialog && dialog->IsModal())
      dialog->EndDialog(app::IDCANCEL);
}

class GoToTest : public DvdCoreTest {
 public:
  void SetUp() override {
    DvdCoreTest::SetUp();
    // Skin resources must be loaded before the chooser dialogs are created, since their buttons
    // and background read them.
    ripper::LoadSkinResources(RipperSkin());
    s->titles = 12;
    // The tests read these pairs as title and chapter count: title 3 lists five chapters and title
    // 8 has one, which hides the chapter chooser.
    s->chapters = {{1, 12}, {3, 5}, {8, 1}};
    Open();
    // Every test starts from a playing core.
    Reach(CDvdMpcCore::kStatePlaying);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, and puts back the default message box look in case a test
    // installed another.
    ripper::FreeSkinResources();
    InstallMessageBoxLook(MessageBoxLook{});
    DvdCoreTest::TearDown();
  }
  // Sends the domain, title and chapter events in the order the DVD graph would, then clears the
  // log so a test sees only the calls its chooser makes.
  void PlayIn(int title, int chapter) {
    Deliver(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Title);
    Deliver(EC_DVD_TITLE_CHANGE, title);
    Deliver(EC_DVD_CHAPTER_START, chapter);
    s->log.clear();
  }
  std::vector<std::string> Items(skin::SkComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) items.push_back(combo.GetItemText(i));
    return items;
  }
  // Whole-string match: arguments are part of the compared text.
  bool Logged(const std::string& call) const {
    return std::find(Log().begin(), Log().end(), call) != Log().end();
  }
  bool AnyNavigation() const {
    // rfind(prefix, 0) == 0 is a starts-with test, so any argument list counts.
    return std::any_of(Log().begin(), Log().end(), [](const std::string& call) {
      return call.rfind("PlayChapterInTitle", 0) == 0 || call.rfind("PlayChapter", 0) == 0 ||
             call.rfind("PlayAtTime", 0) == 0;
    });
  }
  // One Later window per test, created with the fixture.
  Later later;
};

TEST_F(GoToTest, TheTitleChooserListsEveryTitleWithThePlayingOneSelectedAndPlaysTheChoice) {
  PlayIn(3, 1);
  std::vector<std::string> items;
  int selected = -1;
  std::string heading;
  later.Then([&] {
    auto* dialog = Running<CTitleDlg>();
    if (!dialog) return Escape();
    items = Items(dialog->Combo());
    selected = dialog->Combo().GetCurSel();
    heading = dialog->HeadingText();
    // The chooser's outer size in pixels, as the skinned layout sets it.
    EXPECT_EQ(win::GetWindowRect(dialog->Handle()).Width(), 326);
    EXPECT_EQ(win::GetWindowRect(dialog->Handle()).Height(), 127);
    win::SaveWindowPng(dialog->Handle(), ShotPath("go-to-title"));
    // Titles are 0-based in the list: index 7 is TITLE_08.
    dialog->Combo().SelectAndNotify(7);
    Click(dialog->Item(app::IDOK));
  });
  // GoToTitle runs the modal chooser; the posted action runs inside its loop and presses OK, so
  // the call returns true.
  EXPECT_TRUE(GoToTitle(*core, host->Handle()));
  ASSERT_EQ(items.size(), 12u);
  EXPECT_EQ(items.front(), "TITLE_01");
  EXPECT_EQ(items[7], "TITLE_08");
  EXPECT_EQ(items.back(), "TITLE_12");
  // Title 3 is playing, and the list starts at TITLE_01, so the selected index is 2.
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(heading, "Play DVD Title:");
  // Choosing title 8 starts it at chapter 1.
  EXPECT_TRUE(Logged("PlayChapterInTitle(8,1,4)"));
}

// In a menu domain there is no playing title or chapter: the choosers
// select the first item, and what they pass on is never 0.
TEST_F(GoToTest, InAMenuDomainTheChoosersSelectTheFirstItemNeverNumberZero) {
  PlayIn(1, 4);
  // Switching to the video manager menu leaves a title and chapter from PlayIn(1, 4), but the
  // choosers must ignore them there.
  Deliver(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_VideoManagerMenu);
  ASSERT_TRUE(core->InMenu());
  s->log.clear();
  for (bool chapter : {false, true}) {
    SCOPED_TRACE(chapter ? "chapter" : "title");
    int selected = -1;
    later.Then([&] {
      // The common list dialog type finds either chooser, so one action serves both passes of the
      // loop.
      auto* dialog = Running<CGoToListDlg>();
      if (!dialog) return Escape();
      selected = dialog->Combo().GetCurSel();
      Click(dialog->Item(app::IDOK));
    });
    EXPECT_TRUE(chapter ? GoToChapter(*core, host->Handle()) : GoToTitle(*core, host->Handle()));
    EXPECT_EQ(selected, 0);
  }
  // First item index 0 becomes number 1, in both the title and the chapter call.
  EXPECT_TRUE(Logged("PlayChapterInTitle(1,1,4)"));
  EXPECT_TRUE(Logged("PlayChapter(1,4)"));
  EXPECT_FALSE(Logged("PlayChapterInTitle(0,1,4)"));
  EXPECT_FALSE(Logged("PlayChapter(0,4)"));
}

TEST_F(GoToTest, AChooserWithNothingToChooseEndsAsCancel) {
  // A null core gives the chooser an empty list, so OK ends it as Cancel and Chosen stays 0.
  CTitleDlg dialog(nullptr);
  later.Then([&] { Click(dialog.Item(app::IDOK)); });
  EXPECT_EQ(dialog.DoModal(host->Handle()), app::IDCANCEL);
  EXPECT_EQ(dialog.Chosen(), 0);
}

TEST_F(GoToTest, TheChapterChooserListsTheTitlesChaptersAndIsNotOfferedForASingleChapter) {
  PlayIn(8, 1);
  // Title 8 has one chapter, so neither the command nor its dialog is offered.
  EXPECT_FALSE(ChapterChooserOffered(*core));
  // No action is posted here: GoToChapter must return false without running a modal loop.
  EXPECT_FALSE(GoToChapter(*core, host->Handle())) << "no dialog runs: the test would hang otherwise";
  EXPECT_FALSE(AnyNavigation());

  PlayIn(3, 4);
  ASSERT_TRUE(ChapterChooserOffered(*core));
  std::vector<std::string> items;
  int selected = -1;
  later.Then([&] {
    auto* dialog = Running<CChapterDlg>();
    if (!dialog) return Escape();
    items = Items(dialog->Combo());
    selected = dialog->Combo().GetCurSel();
    win::SaveWindowPng(dialog->Handle(), ShotPath("go-to-chapter"));
    dialog->Combo().SelectAndNotify(1);
    Click(dialog->Item(app::IDOK));
  });
  EXPECT_TRUE(GoToChapter(*core, host->Handle()));
  EXPECT_EQ(items, (std::vector<std::string>{"CHAPTER_01", "CHAPTER_02", "CHAPTER_03", "CHAPTER_04", "CHAPTER_05"}));
  // Chapter 4 is playing, so index 3 is selected; choosing index 1 below plays chapter 2.
  EXPECT_EQ(selected, 3);
  EXPECT_TRUE(Logged("PlayChapter(2,4)"));
}

TEST_F(GoToTest, CancelInAnyChooserLeavesPlaybackUntouched) {
  PlayIn(1, 2);
  const std::vector<std::pair<const char*, std::function<bool()>>> commands = {
      {"title", [&] { return GoToTitle(*core, host->Handle()); }},
      {"chapter", [&] { return GoToChapter(*core, host->Handle()); }},
      {"time", [&] { return GoToTime(*core, host->Handle()); }},
  };
  for (const auto& [name, run] : commands) {
    // The skinned drop-down keeps Escape while it has the focus; the time
    // chooser's edits leave it to the dialog.
    const std::string which = name;
    for (bool byButton : {true, false}) {
      // Escape is tried only for the time chooser.
      if (!byButton && which != "time") continue;
      SCOPED_TRACE(std::string(name) + (byButton ? ": Cancel" : ": Escape"));
      // byButton is captured by reference, which holds because run() below ends the modal loop
      // within the same iteration.
      later.Then([&] {
        CGoToDialog* dialog = Running<CGoToDialog>();
        if (!dialog) return Escape();
        if (byButton) Click(dialog->Item(app::IDCANCEL));
        else Key(win::VK_ESCAPE);
      });
      // Each command returns false when its chooser is cancelled.
      EXPECT_FALSE(run());
    }
  }
  EXPECT_FALSE(AnyNavigation());
  // Cancelling neither stops nor pauses playback.
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);
}

TEST_F(GoToTest, TheTimeChooserOpensAtThePlayingTimeAndSeeksToTheChoice) {
  PlayIn(1, 1);
  // Playing time 1:23:45 with frame 10; the chooser shows only hours, minutes and seconds, two
  // digits each.
  Deliver(EC_DVD_CURRENT_HMSF_TIME, PackHmsfTimecode({1, 23, 45, 10}));
  s->log.clear();
  std::string shown;
  later.Then([&] {
    auto* dialog = Running<CTimeDlg>();
    if (!dialog) return Escape();
    shown = dialog->Hours().GetText() + ":" + dialog->Minutes().GetText() + ":" + dialog->Seconds().GetText();
    win::SaveWindowPng(dialog->Handle(), ShotPath("go-to-time"));
    // Only the minutes change, so the seek goes to 1:05:45, with the frame given as 1, not the
    // playing frame 10.
    Retype(dialog->Minutes(), "05");
    EXPECT_EQ(dialog->Minutes().GetText(), "05");
    Click(dialog->Item(app::IDOK));
  });
  EXPECT_TRUE(GoToTime(*core, host->Handle()));
  EXPECT_EQ(shown, "01:23:45");
  EXPECT_TRUE(Logged("PlayAtTime(1,5,45,1,4)")) << "frames 1";
}

TEST_F(GoToTest, TheTimeChooserWithoutACoreShowsZero) {
  // Made modeless and never shown: only the initial field text is read.
  CTimeDlg dialog(nullptr);
  ASSERT_TRUE(dialog.CreateModeless(host->Handle()));
  EXPECT_EQ(dialog.Hours().GetText() + ":" + dialog.Minutes().GetText() + ":" + dialog.Seconds().GetText(),
            "00:00:00");
}

// A clock has no 60th minute or second: such a time is refused with the
// range message, the field takes the focus and the dialog stays open.
TEST_F(GoToTest, TheTimeChooserRefusesFieldsOutOfRange) {
  struct Case {
    const char* hours;
    const char* minutes;
    const char* seconds;
    const char* message;  // null: accepted
    int focusId;
  };
  // Hours take 0 to 60, minutes and seconds 0 to 59; an empty field and a number too long for any
  // int both get the range message, and the focus goes to the field that failed.
  const Case cases[] = {
      {"01", "59", "59", nullptr, 0},
      {"60", "00", "00", nullptr, 0},
      {"0", "0", "0", nullptr, 0},
      {"01", "60", "00", "Please enter an integer between 0 and 59.", CTimeDlg::kMinutesId},
      {"00", "61", "00", "Please enter an integer between 0 and 59.", CTimeDlg::kMinutesId},
      {"00", "00", "60", "Please enter an integer between 0 and 59.", CTimeDlg::kSecondsId},
      {"61", "00", "00", "Please enter an integer between 0 and 60.", CTimeDlg::kHoursId},
      {"", "00", "00", "Please enter an integer between 0 and 60.", CTimeDlg::kHoursId},
      {"00", "99999999999", "00", "Please enter an integer between 0 and 59.", CTimeDlg::kMinutesId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hours) + ":" + c.minutes + ":" + c.seconds);
    std::vector<std::string> messages;
    // The callback takes the place of the message box, so a refusal is recorded instead of running
    // another modal loop.
    CTimeDlg dialog(core.get(), [&](CTimeDlg&, const std::string& text) { messages.push_back(text); });
    ASSERT_TRUE(dialog.CreateModeless(host->Handle()));
    // Shown so that visibility and focus can be checked after OK.
    win::ShowWindow(dialog.Handle(), win::SW_SHOW);
    Retype(dialog.Hours(), c.hours);
    Retype(dialog.Minutes(), c.minutes);
    Retype(dialog.Seconds(), c.seconds);
    // Checks the keys reached the field before judging the result.
    ASSERT_EQ(dialog.Minutes().GetText(), c.minutes) << "typed as given";
    Click(dialog.Item(app::IDOK));
    // Handles the messages the click queued, including the range check and the dialog's end.
    Pump();
    if (c.message) {
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
      EXPECT_TRUE(win::IsWindowVisible(dialog.Handle())) << "the dialog stays open";
      EXPECT_EQ(win::GetFocus(), dialog.Item(c.focusId));
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_FALSE(win::IsWindowVisible(dialog.Handle()));
      EXPECT_EQ(dialog.Result(), app::IDOK);
    }
  }
}

// OK and Cancel write their captions by the skinned buttons' rules: in
// "Tahoma" 13, centred in the button (neither is made a default push
// button, whose caption would stand at the left), and Enter still means OK.
TEST_F(GoToTest, TheChoosersButtonsWriteTheirCaptionsCentredAndEnterMeansOk) {
  CTimeDlg dialog(nullptr);
  ASSERT_TRUE(dialog.CreateModeless(host->Handle()));
  win::ShowWindow(dialog.Handle(), win::SW_SHOW);
  const win::Bitmap picture = win::CaptureWindow(dialog.Handle());
  EXPECT_TRUE(picture.SavePng(ShotPath("go-to-buttons")));
  win::DeviceContext measure;
  measure.SelectFont(win::Font{"Tahoma", 13, win::FW_NORMAL});
  for (skin::CaptionedButton* button : {&dialog.OkButton(), &dialog.CancelButton()}) {
    const std::string caption = button->Text();
    SCOPED_TRACE(caption);
    EXPECT_FALSE(button->CaptionState().defaultPushStyle);
    const win::Rect place = win::GetWindowRectInParent(button->Handle());
    // The button's background colour in its not-hovered state; any other pixel inside is taken as
    // caption ink.
    const win::COLORREF face = button->GetColor(app::ImageButton::kBackOut);
    // The caption's pixels: what differs from the face inside the button.
    win::Rect ink{place.right, place.bottom, place.left, place.top};
    // A 2-pixel margin keeps the button's own border out of the ink.
    for (int y = place.top + 2; y < place.bottom - 2; ++y)
      for (int x = place.left + 2; x < place.right - 2; ++x)
        if (picture.PixelColor(x, y) != face) {
          ink.left = std::min(ink.left, x);
          ink.top = std::min(ink.top, y);
          ink.right = std::max(ink.right, x + 1);
          ink.bottom = std::max(ink.bottom, y + 1);
        }
    ASSERT_LT(ink.left, ink.right) << "no caption drawn";
    // Left and right margins may differ by 2 pixels: a button from 10 to 90 with ink from 35 to 66
    // has margins 25 and 24.
    EXPECT_LE(std::abs((ink.left - place.left) - (place.right - ink.right)), 2);
    EXPECT_LE(std::abs((ink.top - place.top) - (place.bottom - ink.bottom)), 3);
    // Ink width must match the caption's measured width in Tahoma 13 within 3 pixels, which also
    // checks the font.
    EXPECT_LE(std::abs(ink.Width() - measure.GetTextExtent(caption).cx), 3);
  }
  win::SetFocus(dialog.Seconds().Handle());
  // Enter from an edit, not from a button, must still end the chooser with OK.
  Key(win::VK_RETURN);
  EXPECT_FALSE(win::IsWindowVisible(dialog.Handle())) << "Enter ends the chooser";
  EXPECT_EQ(dialog.Result(), app::IDOK);
}

TEST_F(GoToTest, TheAboutBoxShowsTheProgramTitleAndEndsByOkOrClose) {
  // Both OK and the close button end the box with IDOK.
  for (int button : {app::IDOK, CDlgAbout::kCloseId}) {
    // A fresh dialog each pass, since DoModal ends the one before.
    CDlgAbout dialog("Velk DVD Ripper 4.3.2");
    std::string title;
    later.Then([&] {
      title = dialog.TitleText();
      EXPECT_EQ(win::GetWindowRect(dialog.Handle()).Width(), 430);
      EXPECT_EQ(win::GetWindowRect(dialog.Handle()).Height(), 300);
      // One picture is enough; the close pass only checks the result.
      if (button == app::IDOK) win::SaveWindowPng(dialog.Handle(), ShotPath("about"));
      Click(dialog.Item(button));
    });
    EXPECT_EQ(dialog.DoModal(host->Handle()), app::IDOK) << button;
    EXPECT_EQ(title, "Velk DVD Ripper 4.3.2");
  }
}

TEST_F(GoToTest, ThePlainAboutBoxNamesTheVersionAndEndsByOk) {
  CPlainAboutDlg dialog;
  std::string text;
  later.Then([&] {
    text = dialog.VersionText();
    win::SaveWindowPng(dialog.Handle(), ShotPath("about-plain"));
    Click(dialog.Item(app::IDOK));
  });
  EXPECT_EQ(dialog.DoModal(host->Handle()), app::IDOK);
  // The plain box builds its own version text, with no title passed in.
  EXPECT_EQ(text, "mirrendal Version 1.0");
}

// The choosers are painted by the small dialogs' skinned background (band
// over body, light frame above and left, dark below and right) and dragged
// by any point of their body.
TEST_F(GoToTest, TheChoosersWearTheSkinnedBackgroundAndAreDraggedByTheirBody) {
  CTimeDlg dialog(nullptr);
  ASSERT_TRUE(dialog.CreateModeless(host->Handle()));
  win::ShowWindow(dialog.Handle(), win::SW_SHOW);
  const win::Bitmap picture = win::CaptureWindow(dialog.Handle());
  // The captured picture is exactly the dialog's fixed size, so the frame edges below are its last
  // row and column.
  ASSERT_EQ(picture.Width(), CGoToDialog::kWidth);
  ASSERT_EQ(picture.Height(), CGoToDialog::kHeight);
  EXPECT_EQ(picture.PixelColor(100, 0), ripper::kSkinFrameLight);
  EXPECT_EQ(picture.PixelColor(0, 60), ripper::kSkinFrameLight);
  EXPECT_EQ(picture.PixelColor(100, CGoToDialog::kHeight - 1), ripper::kSkinFrameDark);
  EXPECT_EQ(picture.PixelColor(CGoToDialog::kWidth - 1, 60), ripper::kSkinFrameDark);
  const win::Bitmap band = win::LoadBitmapResource(135);
  const win::Bitmap body = win::LoadBitmapResource(136);
  ASSERT_FALSE(band.IsEmpty());
  ASSERT_FALSE(body.IsEmpty());
  // The band's column 0 matches the picture's column 300 at row 10.
  EXPECT_EQ(picture.PixelColor(300, 10), band.PixelColor(0, 10)) << "the band across the top";
  // The body is stretched over the whole height: row 120 shows the body's
  // row at the same proportion (give or take the filter's blend).
  const win::COLORREF shown = picture.PixelColor(300, 120);
  // Scales the row into the body bitmap with integer division: a 200-row body under a 160-row
  // dialog gives 120 * 200 / 160 = 150.
  const win::COLORREF expected = body.PixelColor(0, 120 * body.Height() / CGoToDialog::kHeight);
  // Compares each of the low three bytes of the colour separately, each within 3, to allow for the
  // stretch's blending.
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(static_cast<int>((shown >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 3)
        << "the body below";
  // Answering HTCAPTION at a point of the body makes that point drag the window as a title bar
  // would.
  EXPECT_EQ(win::SendMessage(dialog.Handle(), win::WM_NCHITTEST, 0, 0), win::HTCAPTION);
}

}  // namespace
