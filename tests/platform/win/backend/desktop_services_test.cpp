/*
 * Checks the clipboard and screen-saver services against a fresh HeadlessBackend set as the
 * display for each case, and how the display kind is chosen from the environment.
 * ScreenSaverInhibitor keeps a count of holders: the first one switches the saver off and only the
 * last to go switches it back on. Begin and End do the same without a scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/win/backend/clipboard.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/screen_saver.h"

namespace {

using namespace win;

class DesktopServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDisplayBackend(backend_); }
  // Clearing the backend lets the next case, or Display(), start with none set.
  void TearDown() override { SetDisplayBackend(nullptr); }
  std::shared_ptr<HeadlessBackend> backend_ = std::make_shared<HeadlessBackend>();
};

TEST_F(DesktopServicesTest, ClipboardTextRoundTripsAndStartsEmpty) {
  EXPECT_EQ(GetClipboardText(), std::nullopt);
  // Backslashes, an empty string and UTF-8 outside ASCII. Once set, even the empty text reads back
  // as a string and not as nullopt.
  const std::string texts[] = {"D:\\Videos\\clip.avi", "", "Größe 720×576 — «ok»"};
  for (const std::string& text : texts) {
    ASSERT_TRUE(SetClipboardText(text));
    EXPECT_EQ(GetClipboardText(), text);
  }
}

TEST_F(DesktopServicesTest, InhibitorsNestAndTheLastOneRestoresTheSaver) {
  ASSERT_TRUE(backend_->ScreenSaverEnabled());
  {
    ScreenSaverInhibitor conversion;
    EXPECT_FALSE(backend_->ScreenSaverEnabled());
    {
      ScreenSaverInhibitor rip;
      EXPECT_EQ(ScreenSaverInhibitor::Count(), 2);
    }
    // The inner one going must not switch the saver back on under the outer.
    EXPECT_FALSE(backend_->ScreenSaverEnabled());
    EXPECT_EQ(ScreenSaverInhibitor::Count(), 1);
  }
  EXPECT_TRUE(backend_->ScreenSaverEnabled());
  EXPECT_EQ(ScreenSaverInhibitor::Count(), 0);
}

// An End with no Begin leaves the count at zero, so a later pair still switches the saver off and
// on.
TEST_F(DesktopServicesTest, UnpairedEndDoesNotUnderflow) {
  ScreenSaverInhibitor::End();
  EXPECT_EQ(ScreenSaverInhibitor::Count(), 0);
  ScreenSaverInhibitor::Begin();
  EXPECT_FALSE(backend_->ScreenSaverEnabled());
  ScreenSaverInhibitor::End();
  EXPECT_TRUE(backend_->ScreenSaverEnabled());
}

TEST(DisplayChoiceTest, SdlWithoutADisplayIsRefusedWithAReason) {
  const char* saved = std::getenv("DISPLAY");
  const std::string keep = saved ? saved : "";
  unsetenv("DISPLAY");
  std::string error;
  EXPECT_FALSE(InitDisplay(DisplayKind::kSdl, error));
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  // DISPLAY is put back before the headless choice, which must succeed whatever DISPLAY holds.
  if (saved) setenv("DISPLAY", keep.c_str(), 1);
  EXPECT_TRUE(InitDisplay(DisplayKind::kHeadless, error));
  EXPECT_EQ(Display().Name(), "headless");
  SetDisplayBackend(nullptr);
}

}  // namespace

namespace {

TEST(DisplayChoiceDeathTest, ProgramAskingForSdlWithNoDisplayExitsWithTheReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs in a child process. With no backend set, Display() builds one from VELK_DISPLAY; asked
  // for sdl with no DISPLAY, it exits with code 1 and the reason.
  EXPECT_EXIT(
      {
        setenv("VELK_DISPLAY", "sdl", 1);
        unsetenv("DISPLAY");
        win::SetDisplayBackend(nullptr);
        win::Display();
      },
      ::testing::ExitedWithCode(1), "VELK_DISPLAY=sdl: there is no display");
}

}  // namespace
