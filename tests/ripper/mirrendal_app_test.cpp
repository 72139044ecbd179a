// The ripper's start-up on its own: the settings it reads and writes back,
// the values it mends, the title, the skin and message box look, and the
// main window run through the seam.

#include "ripper/mirrendal_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "companions/message_box_look.h"
#include "ripper/ripper_message_box_look.h"
#include "engine/product_values.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/ripper_constants.h"
#include "ripper/ripper_settings.h"
#include "skin/skin_table.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Site the first test hands to start-up; the stored home page and help page are built from it, and
// the other tests pass an empty site, which leaves help empty.
const std::string kLocalSite = "http://127.0.0.1:8080";

// Skin folder handed to start-up; the first test checks that win::SkinFolder() reports this same
// path while the main window runs.
std::filesystem::path RipperSkin() { return std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper"; }

// Reads one ripper setting back from the store, giving nullopt when the read fails, so a missing
// value never compares equal to an expected string.
std::optional<std::string> Stored(const std::string& name) {
  std::string value;
  if (!win::ReadRegistryString(kRipperSettingsKey, name, value)) return std::nullopt;
  return value;
}

// Stores one ripper setting before a start; a failed ASSERT_EQ here ends only this helper, not the
// calling test.
void Store(const std::string& name, const std::string& value) {
  ASSERT_EQ(win::WriteRegistryString(kRipperSettingsKey, value, name), 1);
}

class RipperStartUpTest : public AppTest {
 protected:
  // Points XDG_CONFIG_HOME and XDG_VIDEOS_DIR into the temporary folder, so settings and the
  // default save path land there and never in the real home.
  void SetUp() override {
    AppTest::SetUp();
    // Kept so TearDown can put the earlier value back, or unset it when there was none.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_config_ = old;
    setenv("XDG_CONFIG_HOME", (config_.Path() / "config").c_str(), 1);
    setenv("XDG_VIDEOS_DIR", (config_.Path() / "Videos").c_str(), 1);
  }
  void TearDown() override {
    if (old_config_) setenv("XDG_CONFIG_HOME", old_config_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_VIDEOS_DIR");
    // A start installs the ripper's message box look; resetting it here keeps that look from
    // reaching later tests.
    InstallMessageBoxLook(MessageBoxLook{});
    AppTest::TearDown();
  }

  // The main-window hook counts its runs and then calls the test's callback, so checks inside it
  // happen while the application is up; `run` may be empty.
  int Start(const std::string& site, CmirrendalApp::MainDialogRun run = {}) {
    CmirrendalApp application(
        [&](CmirrendalApp& app) {
          ++runs_;
          if (run) run(app);
        },
        RipperStartUp{site, RipperSkin()});
    return application.Run();
  }

  // Default save path a start should choose: the product's folder under the temporary Videos
  // folder.
  std::string VideosFolder() const { return (config_.Path() / "Videos" / "Velk DVD Ripper").string(); }

  TempFolder config_;
  std::optional<std::string> old_config_;
  int runs_ = 0;
};

TEST_F(RipperStartUpTest, AFirstStartWritesEveryValueWithItsDefaultBeforeTheMainWindowRuns) {
  std::optional<RipperSettings> seen;
  Start(kLocalSite, [&](CmirrendalApp& app) {
    seen = app.Settings();
    EXPECT_EQ(app.ProgramTitle(), "Velk DVD Ripper 4.3.2");
    EXPECT_EQ(AppTitle, "Velk DVD Ripper 4.3.2");
    EXPECT_EQ(RunningProduct().settingsKeyPath, "Software\\Velk DVD Ripper");
    EXPECT_EQ(RunningProduct().defaultSavePath, VideosFolder());
    EXPECT_EQ(SavePathInUse, VideosFolder());
    // The skin and the ripper's message box look are in place for the window.
    EXPECT_EQ(win::SkinFolder(), RipperSkin());
    EXPECT_EQ(InstalledMessageBoxLook().frameCentre, kRipperMessageBoxLook.frameCentre);
    EXPECT_FALSE(skin::BitmapOrEmpty(skin::TheSkinTable().dialogBand).IsEmpty());
    EXPECT_FALSE(skin::BitmapOrEmpty(skin::TheSkinTable().dialogBody).IsEmpty());
  });
  // Exactly one run proves the checks inside the callback were actually executed.
  ASSERT_EQ(runs_, 1);
  // Every value a first start must store; the home page and help page come from the site.
  const std::pair<const char*, std::string> expected[] = {
      {"Home page", kLocalSite + "/"},
      {"Version", "4.3.2"},
      {"Help", kLocalSite + "/tutorial/dvd-ripper-guide.html"},
      {"ShutDown", "0"},
      {"OutPath", VideosFolder()},
      {"Support", "mailto:support@127.0.0.1"},
      {"CurrentFormat", "0"},
      {"CurrentProfile", "0"},
      {"CurrentMode", "0"},
      {"LoadMode", "0"},
      {"FastMode", "1"},
      {"Protection", "1"},
      {"IfFirstRun", "0"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Stored(name), value) << name;
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->help, kLocalSite + "/tutorial/dvd-ripper-guide.html");
  // LoadMode "0" reads as autoLoad off, FastMode "1" as needFast, and Protection "1" as
  // noScreenSaver.
  EXPECT_FALSE(seen->autoLoad);
  EXPECT_TRUE(seen->needFast);
  EXPECT_TRUE(seen->noScreenSaver);
  EXPECT_FALSE(seen->shutDown);
  // The skin is let go at exit.
  EXPECT_TRUE(skin::BitmapOrEmpty(skin::TheSkinTable().dialogBand).IsEmpty());
}

TEST_F(RipperStartUpTest, StoredValuesAreUsedAndKept) {
  Store("OutPath", "/rips/here");
  Store("CurrentFormat", "20");
  Store("CurrentProfile", "3");
  // LoadMode "1" should read as autoLoad on, and Protection "0" as noScreenSaver off.
  Store("LoadMode", "1");
  Store("FastMode", "0");
  Store("Protection", "0");
  Store("ShutDown", "1");
  std::optional<RipperSettings> seen;
  Start("", [&](CmirrendalApp& app) { seen = app.Settings(); });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->outPath, "/rips/here");
  EXPECT_EQ(SavePathInUse, "/rips/here");
  EXPECT_EQ(seen->currentFormat, 20) << "index 20 writes RealMedia";
  EXPECT_EQ(seen->currentProfile, 3);
  EXPECT_TRUE(seen->autoLoad);
  EXPECT_FALSE(seen->needFast);
  EXPECT_FALSE(seen->noScreenSaver);
  EXPECT_TRUE(seen->shutDown);
  EXPECT_EQ(Stored("CurrentFormat"), "20");
  EXPECT_EQ(Stored("OutPath"), "/rips/here");
  EXPECT_TRUE(seen->help.empty()) << "no site, no help page";
}

// Values that cannot serve fall back to their defaults, written again;
// nothing overflows.
TEST_F(RipperStartUpTest, ValuesOutOfRangeFallBackToTheirDefaults) {
  // A nullptr in `rewritten` stands for the default videos folder, which is only known once the
  // fixture has built its paths.
  struct Case {
    const char* name;
    const char* stored;
    const char* rewritten;
  };
  const Case cases[] = {
      {"CurrentFormat", "14", "0"},          {"CurrentFormat", "19", "0"},
      {"CurrentFormat", "-1", "0"},          {"CurrentProfile", "-4", "0"},
      {"CurrentProfile", "99999999999", "0"}, {"CurrentMode", "99999999999999999999", "0"},
      {"LoadMode", "2", "0"},                {"FastMode", "7", "1"},
      {"Protection", "-1", "1"},             {"ShutDown", "4294967297", "0"},
      {"OutPath", "", nullptr},              {"Version", "1.0", "4.3.2"},
  };
  // Each case runs a whole start, and values mended by earlier cases stay stored, so the last
  // start sees every default at once.
  for (const Case& c : cases) {
    Store(c.name, c.stored);
    std::optional<RipperSettings> seen;
    Start("", [&](CmirrendalApp& app) { seen = app.Settings(); });
    ASSERT_TRUE(seen);
    const std::string expected = c.rewritten ? c.rewritten : VideosFolder();
    EXPECT_EQ(Stored(c.name), expected) << c.name << " stored as \"" << c.stored << "\"";
  }
  // One more start, with all mended values in place, must read the defaults.
  std::optional<RipperSettings> seen;
  Start("", [&](CmirrendalApp& app) { seen = app.Settings(); });
  EXPECT_EQ(seen->currentFormat, 0);
  EXPECT_EQ(seen->currentProfile, 0);
  EXPECT_EQ(seen->outPath, VideosFolder());
  EXPECT_TRUE(seen->needFast);
  EXPECT_TRUE(seen->noScreenSaver);
  EXPECT_FALSE(seen->autoLoad);
}

// The first start stores "0"; TakeFirstRun then returns true and stores "1", returns false after
// that, and a later start leaves the "1" alone.
TEST_F(RipperStartUpTest, TheFirstRunMarkIsTakenOnce) {
  Start("");
  EXPECT_EQ(Stored("IfFirstRun"), "0");
  EXPECT_TRUE(TakeFirstRun());
  EXPECT_EQ(Stored("IfFirstRun"), "1");
  EXPECT_FALSE(TakeFirstRun());
  Start("");
  EXPECT_EQ(Stored("IfFirstRun"), "1") << "a later start keeps the mark";
}

// ReadRipperNumber reads like atoi, skipping leading spaces, stopping at the first non-digit and
// giving 0 when there are no digits, so "  7x" gives 7 and "abc" gives 0; it returns false only
// for text past the int range.
TEST(RipperNumberTest, ReadsLikeTheCLibraryAndRefusesWhatOverflows) {
  struct Case {
    const char* text;
    bool fits;
    int value;
  };
  const Case cases[] = {{"12", true, 12},           {"  7x", true, 7},         {"abc", true, 0},
                        {"-3", true, -3},           {"2147483647", true, 2147483647},
                        {"2147483648", false, 0},   {"-2147483648", true, -2147483647 - 1},
                        {"99999999999999999999999", false, 0}};
  for (const Case& c : cases) {
    // The value is only compared when the text fits, so a read that refuses the text is never
    // checked against this sentinel.
    int value = -99;
    EXPECT_EQ(ReadRipperNumber(c.text, value), c.fits) << c.text;
    if (c.fits) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
