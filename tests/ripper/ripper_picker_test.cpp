// The ripper's format and profile picker: the shared picker with the
// ripper's fourteen formats, pictures and ids, clicked as a user does, its
// choices handled by the main dialog's real task handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "companions/dlg_menu.h"
#include "engine/dom_document.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/messages/timer_clock.h"
#include "platform/win/windows/window_tree.h"
#include "ripper/rip_formats.h"
#include "ripper/ripper_picker_setup.h"
#include "tests/companions/shots.h"
#include "tests/ripper/rip_dialog_fixture.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The ripper's profile file in the resources folder; the picker checks and NamesInFile both read
// this one file.
const std::string kFormatXml = std::string(VELK_RESOURCES_DIR) + "/format.xml";
// The number of formats is the number of entries in kRipperPickerCounts, so
// CategoryButton(kFormats) is one past the last format and is expected to be null.
constexpr int kFormats = static_cast<int>(std::size(kRipperPickerCounts));

// Hover timers fire only when the test moves this clock.
class StillClock : public win::TimerClock {
 public:
  // Returns the same instant on every call, so a timer measured against this clock never elapses
  // by itself.
  time_point Now() const override { return now_; }

 private:
  time_point now_{std::chrono::hours(1)};
};

// Reads the whole file in binary, 4096 bytes at a time, and returns an empty string if it cannot
// be opened. With empty text the find for "<avi>" fails, and the later ASSERT on the first profile
// stops the test.
std::string ReadText(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Returns the first direct child with that name, or null. A null parent gives null, so a chain of
// lookups through a missing element ends in null instead of dereferencing it.
DOMElement* ChildNamed(DOMElement* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (const auto& child : parent->GetChildren())
    if (child->GetName() == name) return child.get();
  return nullptr;
}

// The profile names of format.xml per ripper format, read on the test's own.
std::vector<std::vector<std::string>> NamesInFile() {
  DOMDocument document;
  // EXPECT rather than ASSERT, because this helper returns a value; a load failure is reported and
  // the walk goes on with whatever root the document holds.
  EXPECT_EQ(document.LoadFile(kFormatXml), 0);
  DOMElement* root = &document.GetRoot();
  // The root may be the "xml" element itself or may hold it as a child, and both layouts are
  // accepted.
  DOMElement* xml = root->GetName() == "xml" ? root : ChildNamed(root, "xml");
  DOMElement* datalist = ChildNamed(xml, "datalist");
  // One list per format. A format whose element is missing keeps an empty list, so the size check
  // in the first test reports that format instead of indexing past the end.
  std::vector<std::vector<std::string>> names(kFormats);
  for (int f = 0; f < kFormats; ++f) {
    DOMElement* category = ChildNamed(datalist, RipCategoryName(f));
    if (!category) continue;
    for (const auto& child : category->GetChildren())
      if (child->GetName() == "profile") names[f].push_back(child->GetAttribute("name"));
  }
  return names;
}

// Adds a live picker to the rip dialog fixture and records each message that reaches the main
// window, together with whether the picker was on screen at that moment.
class RipperPickerTest : public RipDialogTest {
 protected:
  struct Seen {
    int code;
    int argument;
    bool pickerVisible;
  };

  void SetUp() override {
    RipDialogTest::SetUp();
    win::SetSkinFolder(std::string(VELK_RESOURCES_DIR) + "/skin/ripper");
    // The message queue of this thread takes the still clock, so hover timers follow it and not
    // real time.
    win::MessageLoop::ForCurrentThread().Queue()->SetClock(clock_);
    Make();
    // Each message the main window gets is appended to seen. pickerVisible is false when no picker
    // exists yet.
    window.watch = [this](int code, int argument) {
      seen.push_back({code, argument, picker_ && win::IsWindowVisible(picker_->Handle())});
    };
  }
  void TearDown() override {
    // The picker goes first, while its parent window and the queue's clock still exist.
    picker_.reset();
    win::MessageLoop::ForCurrentThread().Queue()->SetClock(nullptr);
    RipDialogTest::TearDown();
  }

  // Built from the main window's handle and the dialog logic's task message, so that a chosen
  // profile goes through the real handler.
  PickerConfig Config() { return RipperPickerConfig(window.Handle(), RipDialogLogic::TaskMessage()); }

  // Opening expects both a created window and an empty startup error, then shows and focuses the
  // picker.
  CDlgMenu& Open() {
    picker_ = std::make_unique<CDlgMenu>(Config(), win::Rect::FromSize(100, 100, 463, 339));
    EXPECT_TRUE(picker_->CreateModeless(window.Handle()));
    EXPECT_EQ(picker_->StartupError(), "");
    Show();
    return *picker_;
  }
  // Called again before every click in the per-format loop, because choosing a profile hides the
  // picker.
  void Show() {
    win::ShowWindow(picker_->Handle(), win::SW_SHOW);
    win::SetFocus(picker_->Handle());
    Pump();
  }
  static bool Visible(win::WindowHandle w) { return win::IsWindowVisible(w); }
  void ClickOn(win::WindowHandle w) {
    AppTest::ClickWindow(w);
    Pump();
  }
  // Clicks the column's up arrow when the format lies above CategoryTopRow and the down arrow
  // otherwise, at most three times. For example, format 13 from top row 0 takes one down click,
  // which brings the top row to 12. The mouse then moves to the button's centre, and this hover
  // makes ShownCategory that format.
  void HoverCategory(int category) {
    const PickerConfig config = Config();
    for (int i = 0; i < 3 && !Visible(picker_->CategoryButton(category)->Handle()); ++i) {
      ClickOn(picker_->ArrowHandle(category < picker_->CategoryTopRow() ? config.categoryUp.id
                                                                         : config.categoryDown.id));
    }
    ASSERT_TRUE(Visible(picker_->CategoryButton(category)->Handle())) << "format " << category;
    win::RouteMouseMove(AppTest::Center(picker_->CategoryButton(category)->Handle()));
    Pump();
  }
  void BringRow(int category, int row) {
    const PickerConfig config = Config();
    // Rows page by six (top rows 0, 6, 12 in the last test), so six clicks bound the search for
    // any row.
    for (int i = 0; i < 6 && !Visible(picker_->ProfileButton(category, row)->Handle()); ++i) {
      ClickOn(picker_->ArrowHandle(row < picker_->ProfileTopRow() ? config.profileUp.id : config.profileDown.id));
    }
    ASSERT_TRUE(Visible(picker_->ProfileButton(category, row)->Handle())) << "format " << category << " row " << row;
  }

  std::shared_ptr<StillClock> clock_ = std::make_shared<StillClock>();
  std::unique_ptr<CDlgMenu> picker_;
  std::vector<Seen> seen;
};

TEST_F(RipperPickerTest, TheProfileFileThePicturesAndThePickerAgree) {
  // The counts found in the file under the picker's element names must equal kRipperPickerCounts
  // entry by entry.
  EXPECT_EQ(CountProfilesInFile(kFormatXml, RipperPickerCategories().elementNames),
            std::vector<int>(std::begin(kRipperPickerCounts), std::end(kRipperPickerCounts)));
  EXPECT_EQ(CheckPickerWithFile(Config(), kFormatXml, RipperPickerCategories()), "");
  // Formats 0 to 13 in the ripper's order; RealMedia is not offered.
  const auto names = NamesInFile();
  // A second reading, through the test's own DOM walk, must give the same count for each format.
  for (int f = 0; f < kFormats; ++f) EXPECT_EQ(static_cast<int>(names[f].size()), kRipperPickerCounts[f]) << f;
}

TEST_F(RipperPickerTest, ACountMismatchIsAStartUpErrorNeverAWrongProfile) {
  TempFolder folder;
  // One AVI profile fewer in the file than rows in the picker.
  std::string text = ReadText(kFormatXml);
  // The first profile after the avi element's opening tag. Erasing up to the newline removes that
  // profile's line and leaves the newline, so the file lists 8 profiles where the picker holds 9.
  const auto first = text.find("<profile ", text.find("<avi>"));
  ASSERT_NE(first, std::string::npos);
  text.erase(first, text.find('\n', first) - first);
  const std::string error = CheckPickerWithFile(Config(), folder.Write("format.xml", text), RipperPickerCategories());
  EXPECT_NE(error.find("format \"avi\" lists 8 profiles, the picker holds 9 rows"), std::string::npos) << error;
  EXPECT_NE(CheckPickerWithFile(Config(), folder.File("missing.xml"), RipperPickerCategories()).find("cannot be read"), std::string::npos);

  // Counts that disagree with the pictures build no rows at all.
  PickerConfig config = Config();
  // A count that disagrees with the pictures for format 11 makes the picker build no buttons at
  // all. CheckPickerPictures reports the same message as the picker's startup error.
  config.profileCounts[11] = 10;
  CDlgMenu picker(config, win::Rect::FromSize(0, 0, 463, 339));
  ASSERT_TRUE(picker.CreateModeless(window.Handle()));
  EXPECT_NE(picker.StartupError().find("category 11"), std::string::npos) << picker.StartupError();
  EXPECT_EQ(picker.CategoryButton(0), nullptr);
  EXPECT_EQ(CheckPickerPictures(config), picker.StartupError());
  // Format 11 is set back to 9, so the only fault left is the fifteenth count, which has no
  // pictures.
  config.profileCounts[11] = 9;
  config.profileCounts.push_back(38);  // a fifteenth format has no pictures
  EXPECT_NE(CheckPickerPictures(config), "");
}

// Every format, its first and last profile, through the picker's own
// clicks and the main dialog's task handler: the row loads the profile
// the file lists at its place and names on its picture.
TEST_F(RipperPickerTest, EveryFormatClickedLoadsTheProfileItsPictureNames) {
  const auto names = NamesInFile();
  Open();
  bool shot = false;
  for (int format = 0; format < kFormats; ++format) {
    // Row 0 and the last row, so for a format of 9 profiles these are rows 0 and 8.
    for (int row : {0, kRipperPickerCounts[format] - 1}) {
      SCOPED_TRACE("format " + std::to_string(format) + " row " + std::to_string(row));
      Show();
      HoverCategory(format);
      EXPECT_EQ(picker_->ShownCategory(), format);
      BringRow(format, row);
      // One screenshot only, the first time format 6 is shown.
      if (format == 6 && !shot) shot = SaveShot(picker_->Handle(), "rip_picker.png");
      seen.clear();
      ClickOn(picker_->ProfileButton(format, row)->Handle());
      // One click gives exactly three messages: code 4 with argument 0, then code 4 with argument
      // 1 while the picker is still visible, then code 5 after it is hidden.
      ASSERT_EQ(seen.size(), 3u);
      EXPECT_EQ(seen[0].code, 4);
      EXPECT_EQ(seen[0].argument, 0);
      EXPECT_EQ(seen[1].code, 4);
      EXPECT_EQ(seen[1].argument, 1);
      EXPECT_TRUE(seen[1].pickerVisible);
      EXPECT_EQ(seen[2].code, 5);
      EXPECT_FALSE(seen[2].pickerVisible) << "hidden between the second and the third";
      EXPECT_EQ(logic->Profile().FormatIndex(), format);
      EXPECT_EQ(logic->Profile().ProfileIndex(), row);
      // The loaded profile's name must be the one the file lists at that place, and the tooltip
      // and the stored settings must follow.
      EXPECT_EQ(logic->Profile().ProfileName(), names[format][row]);
      EXPECT_EQ(controls.pickerTooltip, names[format][row]);
      EXPECT_EQ(Stored("CurrentFormat"), std::to_string(format));
      EXPECT_EQ(Stored("CurrentProfile"), std::to_string(row));
    }
  }
  EXPECT_TRUE(shot);
}

TEST_F(RipperPickerTest, ItsButtonsTakeTheProcessWideIdsAndItsArrowsPageFourteenFormats) {
  Open();
  for (int f = 0; f < kFormats; ++f) {
    EXPECT_EQ(win::GetDlgCtrlID(picker_->CategoryButton(f)->Handle()), RipperCategoryIdBase + f);
    for (int r = 0; r < kRipperPickerCounts[f]; ++r)
      EXPECT_EQ(win::GetDlgCtrlID(picker_->ProfileButton(f, r)->Handle()), RipperProfileIdBase + 40 * f + r);
    EXPECT_EQ(picker_->ProfileButton(f, kRipperPickerCounts[f]), nullptr);
  }
  EXPECT_EQ(picker_->CategoryButton(kFormats), nullptr);
  for (int id : {1159, 1216, 1237, 1238}) EXPECT_NE(picker_->ArrowHandle(id), 0) << id;

  // The left column pages to formats 12 and 13 in its first two slots.
  ClickOn(picker_->ArrowHandle(1238));
  EXPECT_EQ(picker_->CategoryTopRow(), 12);
  for (int slot = 0; slot < 2; ++slot) {
    EXPECT_TRUE(Visible(picker_->CategoryButton(12 + slot)->Handle()));
    EXPECT_EQ(win::GetWindowRectInParent(picker_->CategoryButton(12 + slot)->Handle()).top, 21 + 25 * slot);
  }
  EXPECT_FALSE(Visible(picker_->ArrowHandle(1238)));
  EXPECT_TRUE(Visible(picker_->ArrowHandle(1237)));

  // The longest format (iPod, 13) pages down by six with 1216 and back with 1159.
  ClickOn(picker_->ArrowHandle(1237));
  HoverCategory(0);
  std::vector<int> tops;
  // Pages while the down arrow is visible, at most four times. It hides after the top row reaches
  // 12, so exactly two tops are recorded.
  for (int page = 0; page < 4 && Visible(picker_->ArrowHandle(1216)); ++page) {
    ClickOn(picker_->ArrowHandle(1216));
    tops.push_back(picker_->ProfileTopRow());
  }
  EXPECT_EQ(tops, (std::vector<int>{6, 12}));
  ClickOn(picker_->ArrowHandle(1159));
  EXPECT_EQ(picker_->ProfileTopRow(), 6);
  // No page click sent a message to the main window, so seen stays empty.
  EXPECT_TRUE(seen.empty()) << "paging tells the main window nothing";
}

}  // namespace
