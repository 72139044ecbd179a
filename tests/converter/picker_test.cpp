/*
 * Exercises the profile picker dialog as the converter configures it. FakeMainWindow records the
 * WM_CONVERT_JOB messages it sends, and FakeClock drives its hover timers. SetUp points the skin
 * and profile folders at the resources, installs the clock and a temporary XDG config folder, and
 * saves the current category and profile. TearDown restores all of these. Open builds and shows
 * the picker, and HoverCategory and BringRow page both columns with their arrows until a wanted
 * button shows. Tests compare rows with format.xml, read separately by NamesInFile, and check that
 * a profile click sends two CJ_PROFILE messages, then CJ_UNCHECK.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "converter/picker_setup.h"
#include "companions/dlg_menu.h"
#include "engine/convert_job_handler.h"
#include "engine/device_profiles.h"
#include "engine/dom_document.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/messages/timer_clock.h"
#include "tests/companions/shots.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The profile file in the resources folder, which both the picker checks and NamesInFile read.
const std::string kFormatXml = std::string(VELK_RESOURCES_DIR) + "/format.xml";

// Time that moves only when the test says so: hover timers fire on cue.
class FakeClock : public win::TimerClock {
 public:
  // Returns only what Advance has added to the start value, so a timer fires only when the test
  // advances past its period.
  time_point Now() const override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  time_point now_{std::chrono::hours(1)};
};

// The main window as the picker sees it: it writes down every message with
// whether the picker was showing, and loads the chosen profile as the real
// one does on (CJ_PROFILE, 1).
class FakeMainWindow : public app::Wnd {
 public:
  // One received WM_CONVERT_JOB with whether the picker was visible on arrival, showing whether
  // the picker hid before or after that message.
  struct Event {
    win::WParam code;
    win::LParam argument;
    bool pickerVisible;
  };
  // A visible 800 by 600 popup, which Open passes to the picker as its main window.
  FakeMainWindow() { CreateEx("FakeMain", "", win::WS_POPUP | win::WS_VISIBLE, 0, {0, 0, 800, 600}, 0); }
  // Set by Open once the picker is created.
  win::WindowHandle picker = 0;
  std::vector<Event> events;
  std::string loadedProfile;

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (message == WM_CONVERT_JOB) {
      events.push_back({wParam, lParam, win::IsWindowVisible(picker)});
      // Only (CJ_PROFILE, 1) loads. It reads the option lists for CurrentProfileIndex and records
      // that profile's name, or an empty string when the index lies past the name list.
      if (wParam == CJ_PROFILE && lParam == 1) {
        CONVERT_PARAM job;
        LoadDeviceProfiles(ProfileOptionLists, job, CurrentProfileIndex);
        loadedProfile = CurrentProfileIndex < static_cast<int>(ProfileNameList.size())
                            ? ProfileNameList[CurrentProfileIndex]
                            : std::string();
      }
      return 0;
    }
    // Every other message goes to the base window's handling.
    return app::Wnd::OnMessage(message, wParam, lParam);
  }
};

// The profile names of format.xml, read on the test's own, per category.
std::vector<std::vector<std::string>> NamesInFile() {
  // A separate DOM read of format.xml, so the picker's own counting is not used to check itself.
  DOMDocument document;
  EXPECT_EQ(document.LoadFile(kFormatXml), 0);
  std::vector<std::vector<std::string>> names(kCategoryCount);
  // Depth-first walk over every element, using an explicit stack.
  std::vector<DOMElement*> stack{&document.GetRoot()};
  while (!stack.empty()) {
    DOMElement* element = stack.back();
    stack.pop_back();
    for (const auto& child : element->GetChildren()) stack.push_back(child.get());
    // Only profile elements with a parent count. The parent's name, matched against
    // CategoryElementNames, picks the list, and a profile under no listed category is dropped.
    if (element->GetName() != "profile" || !element->GetParent()) continue;
    for (int c = 0; c < kCategoryCount; ++c) {
      if (element->GetParent()->GetName() == CategoryElementNames[c]) names[c].push_back(element->GetAttribute("name"));
    }
  }
  // The walk above visits children in reverse; file order is wanted.
  for (auto& list : names) std::reverse(list.begin(), list.end());
  return names;
}

class PickerTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Keeps the old XDG_CONFIG_HOME so TearDown can restore it, or unset it when there was none.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config) previousConfig_ = config;
    setenv("XDG_CONFIG_HOME", configFolder_.Path().c_str(), 1);
    win::SetSkinFolder(std::string(VELK_RESOURCES_DIR) + "/skin/converter");
    SetProfileFolder(std::string(VELK_RESOURCES_DIR) + "/");
    // The fake clock becomes the queue's time source, so hover-scroll timers move only with
    // clock_->Advance.
    win::MessageLoop::ForCurrentThread().Queue()->SetClock(clock_);
    savedCategory_ = CurrentCategory;
    savedProfile_ = CurrentProfileIndex;
  }
  void TearDown() override {
    // The picker is destroyed first, while the fake clock is still installed.
    picker_.reset();
    win::MessageLoop::ForCurrentThread().Queue()->SetClock(nullptr);
    // A profile click changes these globals. Restoring them keeps each test independent of the
    // others.
    CurrentCategory = savedCategory_;
    CurrentProfileIndex = savedProfile_;
    SetProfileFolder("");
    if (previousConfig_.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", previousConfig_.c_str(), 1);
    }
    AppTest::TearDown();
  }

  CDlgMenu& Open() {
    // The config takes the fake window's handle, so the picker's messages arrive in main_.events.
    picker_ = std::make_unique<CDlgMenu>(ConverterPickerConfig(main_.Handle()), win::Rect::FromSize(100, 100, 463, 339));
    EXPECT_TRUE(picker_->CreateModeless(main_.Handle()));
    // An empty StartupError means the counts and pictures agreed, so the rows were built.
    EXPECT_EQ(picker_->StartupError(), "");
    // Lets the fake window record the picker's visibility with each message.
    main_.picker = picker_->Handle();
    Show(*picker_);
    return *picker_;
  }

  // As the main window's picker button does: shown and given the keys.
  static void Show(CDlgMenu& picker) {
    win::ShowWindow(picker.Handle(), win::SW_SHOW);
    win::SetFocus(picker.Handle());
    // Pump handles the show and the focus before the caller goes on.
    Pump();
  }
  static bool Visible(win::WindowHandle window) { return win::IsWindowVisible(window); }
  void Hover(win::WindowHandle window) {
    win::RouteMouseMove(Center(window));
    Pump();
  }
  void ClickOn(win::WindowHandle window) {
    ClickWindow(window);
    Pump();
  }

  // Brings a category's button into the left column and hovers it.
  void HoverCategory(CDlgMenu& picker, int category) {
    const auto config = ConverterPickerConfig(main_.Handle());
    // Pages the left column at most three times. It pages up when the category lies above
    // CategoryTopRow, otherwise down.
    for (int i = 0; i < 3 && !Visible(picker.CategoryButton(category)->Handle()); ++i) {
      ClickOn(picker.ArrowHandle(category < picker.CategoryTopRow() ? config.categoryUp.id : config.categoryDown.id));
    }
    ASSERT_TRUE(Visible(picker.CategoryButton(category)->Handle())) << "category " << category;
    Hover(picker.CategoryButton(category)->Handle());
  }

  // Pages the profile column until the row shows.
  void BringRow(CDlgMenu& picker, int category, int row) {
    const auto config = ConverterPickerConfig(main_.Handle());
    // Pages at most ten times. It pages up when the row lies above ProfileTopRow, otherwise down.
    for (int i = 0; i < 10 && !Visible(picker.ProfileButton(category, row)->Handle()); ++i) {
      ClickOn(picker.ArrowHandle(row < picker.ProfileTopRow() ? config.profileUp.id : config.profileDown.id));
    }
    ASSERT_TRUE(Visible(picker.ProfileButton(category, row)->Handle())) << "category " << category << " row " << row;
  }

  TempFolder configFolder_;
  std::string previousConfig_;
  FakeMainWindow main_;
  std::unique_ptr<CDlgMenu> picker_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  int savedCategory_ = 0;
  int savedProfile_ = 0;
};

TEST_F(PickerTest, TheProfileFileThePicturesAndThePickerAgree) {
  // The file's per-category counts must equal kConverterPickerCounts, and the picture check
  // against the file must return no error.
  EXPECT_EQ(CountProfilesInFile(kFormatXml, ConverterPickerCategories().elementNames),
            std::vector<int>(std::begin(kConverterPickerCounts), std::end(kConverterPickerCounts)));
  EXPECT_EQ(CheckPickerWithFile(ConverterPickerConfig(0), kFormatXml, ConverterPickerCategories()), "");
}

TEST_F(PickerTest, ACountMismatchIsAStartUpErrorAndBuildsNoRows) {
  TempFolder folder;
  // One iPod profile fewer in the file than rows in the picker.
  DOMDocument original;
  std::string text;
  {
    std::FILE* file = std::fopen(kFormatXml.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  // Cuts the first profile line after <ipod>, leaving that category one profile short.
  const auto first = text.find("<profile ", text.find("<ipod>"));
  text.erase(first, text.find('\n', first) - first);
  const std::string shortFile = folder.Write("format.xml", text);
  const std::string error = CheckPickerWithFile(ConverterPickerConfig(0), shortFile, ConverterPickerCategories());
  // The error must name the category and both counts: 12 in the file against 13 rows.
  EXPECT_NE(error.find("\"ipod\" lists 12 profiles, the picker holds 13 rows"), std::string::npos) << error;

  // Counts that disagree with the pictures stop the picker from building
  // rows that would choose the wrong profile.
  PickerConfig config = ConverterPickerConfig(main_.Handle());
  // A count of 7 for category 3 disagrees with its pictures. StartupError names the category, no
  // buttons are built, and CheckPickerPictures returns the same text.
  config.profileCounts[3] = 7;
  CDlgMenu picker(config, win::Rect::FromSize(0, 0, 463, 339));
  ASSERT_TRUE(picker.CreateModeless(main_.Handle()));
  EXPECT_NE(picker.StartupError().find("category 3"), std::string::npos) << picker.StartupError();
  EXPECT_EQ(picker.CategoryButton(0), nullptr);
  EXPECT_EQ(CheckPickerPictures(config), picker.StartupError());
}

// Every category, its first and last profile, through the picker's own
// clicks: the row loads the profile the file lists at its place.
TEST_F(PickerTest, EveryCategoryAndProfileClickedLoadsTheProfileItsRowNames) {
  const auto names = NamesInFile();
  CDlgMenu& picker = Open();
  bool shot = false;
  for (int category = 0; category < kCategoryCount; ++category) {
    ASSERT_EQ(static_cast<int>(names[category].size()), kConverterPickerCounts[category]);
    // Checks row 0 and the last row, count minus one. A category with one profile checks row 0
    // twice.
    for (int row : {0, kConverterPickerCounts[category] - 1}) {
      // Shows the picker again each round, because a profile click hides it.
      Show(picker);
      HoverCategory(picker, category);
      EXPECT_EQ(picker.ShownCategory(), category);
      BringRow(picker, category, row);
      // Saves one picture of the picker, the first time category 11 is on show.
      if (category == 11 && !shot) shot = SaveShot(picker.Handle(), "picker.png");
      main_.events.clear();
      ClickOn(picker.ProfileButton(category, row)->Handle());
      // A profile click sends exactly three messages: CJ_PROFILE with 0, CJ_PROFILE with 1, which
      // is the load, then CJ_UNCHECK once the picker has hidden.
      ASSERT_EQ(main_.events.size(), 3u) << category << "/" << row;
      EXPECT_EQ(main_.events[0].code, static_cast<win::WParam>(CJ_PROFILE));
      EXPECT_EQ(main_.events[0].argument, 0);
      EXPECT_EQ(main_.events[1].code, static_cast<win::WParam>(CJ_PROFILE));
      EXPECT_EQ(main_.events[1].argument, 1);
      EXPECT_EQ(main_.events[2].code, static_cast<win::WParam>(CJ_UNCHECK));
      EXPECT_TRUE(main_.events[1].pickerVisible);
      EXPECT_FALSE(main_.events[2].pickerVisible) << "hidden between the second and the third";
      EXPECT_EQ(CurrentCategory, category);
      EXPECT_EQ(CurrentProfileIndex, row);
      // The fake's loaded name must equal the file's name at that row, which ties each row to its
      // profile.
      EXPECT_EQ(main_.loadedProfile, names[category][row]) << category << "/" << row;
    }
  }
  EXPECT_TRUE(shot);
}

TEST_F(PickerTest, PagingTheLongestCategoryAndTheLeftColumn) {
  CDlgMenu& picker = Open();
  const auto config = ConverterPickerConfig(main_.Handle());
  const win::WindowHandle down = picker.ArrowHandle(config.profileDown.id);
  const win::WindowHandle up = picker.ArrowHandle(config.profileUp.id);

  // A short category: no arrows, rows from y = 6.
  HoverCategory(picker, 1);
  EXPECT_FALSE(Visible(down));
  EXPECT_FALSE(Visible(up));
  EXPECT_EQ(win::GetWindowRectInParent(picker.ProfileButton(1, 0)->Handle()).top, 6);

  HoverCategory(picker, 11);
  std::vector<int> tops;
  // Each down click pages category 11 by six rows until the down arrow hides, capped at eight
  // pages. The final page starts at 36 and shows rows 36 and 37 but not 35.
  for (int page = 0; page < 8 && Visible(down); ++page) {
    ClickOn(down);
    tops.push_back(picker.ProfileTopRow());
  }
  EXPECT_EQ(tops, (std::vector<int>{6, 12, 18, 24, 30, 36}));
  EXPECT_TRUE(Visible(picker.ProfileButton(11, 36)->Handle()));
  EXPECT_TRUE(Visible(picker.ProfileButton(11, 37)->Handle()));
  EXPECT_FALSE(Visible(picker.ProfileButton(11, 35)->Handle()));
  EXPECT_TRUE(Visible(up));
  // The wheel further down changes nothing.
  win::RouteMouseWheel(Center(picker.ProfileButton(11, 36)->Handle()), -120);
  Pump();
  EXPECT_EQ(picker.ProfileTopRow(), 36);
  win::RouteMouseWheel(Center(picker.ProfileButton(11, 36)->Handle()), 120);
  Pump();
  EXPECT_EQ(picker.ProfileTopRow(), 35);

  // The left column pages to categories 12 to 14 in the first slots.
  ClickOn(picker.ArrowHandle(config.categoryDown.id));
  EXPECT_EQ(picker.CategoryTopRow(), 12);
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_TRUE(Visible(picker.CategoryButton(12 + slot)->Handle()));
    // The slots lie 25 pixels apart from y 21, so they sit at 21, 46 and 71.
    EXPECT_EQ(win::GetWindowRectInParent(picker.CategoryButton(12 + slot)->Handle()).top, 21 + 25 * slot);
  }
  EXPECT_FALSE(Visible(picker.CategoryButton(11)->Handle()));
  EXPECT_TRUE(Visible(picker.ArrowHandle(config.categoryUp.id)));
  EXPECT_FALSE(Visible(picker.ArrowHandle(config.categoryDown.id)));
}

TEST_F(PickerTest, HoveringTheCheckedCategoryOrClickingTheLeftColumnTellsTheMainWindowNothing) {
  CDlgMenu& picker = Open();
  HoverCategory(picker, 4);
  EXPECT_EQ(picker.CategoryButton(4)->GetCheck(), app::BST_CHECKED);
  EXPECT_EQ(picker.CategoryButton(0)->GetCheck(), app::BST_UNCHECKED);
  ClickOn(picker.ArrowHandle(ConverterPickerConfig(0).profileDown.id));  // no arrows: nothing
  HoverCategory(picker, 3);
  // Hovering category 3 a second time must leave it shown, with no message sent.
  HoverCategory(picker, 3);
  EXPECT_EQ(picker.ShownCategory(), 3);
  // Clicking a category button, like the dead arrow, sends the main window nothing and keeps the
  // picker up.
  ClickOn(picker.CategoryButton(5)->Handle());
  EXPECT_TRUE(main_.events.empty());
  EXPECT_TRUE(Visible(picker.Handle()));
}

TEST_F(PickerTest, HoveringAnArrowScrollsOneRowPerTickUntilTheEnd) {
  CDlgMenu& picker = Open();
  HoverCategory(picker, 11);
  const win::WindowHandle down = picker.ArrowHandle(ConverterPickerConfig(0).profileDown.id);
  Hover(down);
  // Each kHoverScrollMs of the fake clock scrolls one row while the pointer rests on the down
  // arrow. Ticks 1, 2 and 3 give top rows 1, 2 and 3.
  for (int tick = 1; tick <= 3; ++tick) {
    clock_->Advance(std::chrono::milliseconds(CDlgMenu::kHoverScrollMs));
    Pump();
    EXPECT_EQ(picker.ProfileTopRow(), tick);
  }
  // Leaving the arrow stops it.
  Hover(picker.ProfileButton(11, 5)->Handle());
  // Four more periods pass with the pointer on a profile row, and the top row stays at 3.
  clock_->Advance(std::chrono::milliseconds(CDlgMenu::kHoverScrollMs * 4));
  Pump();
  EXPECT_EQ(picker.ProfileTopRow(), 3);
}

TEST_F(PickerTest, EscapeReleasesThePickerButtonAndHides) {
  CDlgMenu& picker = Open();
  HoverCategory(picker, 2);
  Key(win::VK_ESCAPE);
  Pump();
  // Escape sends only CJ_UNCHECK, which releases the main window's button, and it hides the
  // picker.
  ASSERT_EQ(main_.events.size(), 1u);
  EXPECT_EQ(main_.events[0].code, static_cast<win::WParam>(CJ_UNCHECK));
  EXPECT_FALSE(Visible(picker.Handle()));
  // Reopened, it shows the same category at the same place.
  win::ShowWindow(picker.Handle(), win::SW_SHOW);
  EXPECT_EQ(picker.ShownCategory(), 2);
  EXPECT_EQ(picker.CategoryButton(2)->GetCheck(), app::BST_CHECKED);
}

}  // namespace
