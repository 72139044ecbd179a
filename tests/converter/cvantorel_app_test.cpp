// The converter's start-up on its own: the settings it reads and writes
// back, the values it mends, the title, the skin, and the main window run
// through the seam the program fills with its main dialog.

#include "converter/cvantorel_app.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "converter/app_config.h"
#include "converter/product_constants.h"
#include "companions/show_message_box.h"
#include "engine/device_profiles.h"
#include "platform/app/dialog.h"
#include "platform/win/settings/settings_store.h"
#include "skin/skin_table.h"
#include "tests/companions/message_box_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace convtest;

// A loopback site for tests that check the addresses derived from it.
const std::string kLocalSite = "http://127.0.0.1:8080";

// Returns nullopt when the value is absent, so comparing against a string fails for a missing
// value instead of matching an empty one.
std::optional<std::string> Stored(const std::string& name) {
  std::string value;
  if (!win::ReadRegistryString(SettingsKeyPath, name, value)) return std::nullopt;
  return value;
}

// WriteRegistryString takes the value before the name, and the assertion expects it to return 1.
void Store(const std::string& name, const std::string& value) {
  ASSERT_EQ(win::WriteRegistryString(SettingsKeyPath, value, name), 1);
}

// Points the config and videos locations at a fresh temporary folder, so a default save path lands
// inside it. Any earlier XDG_CONFIG_HOME is restored afterwards, or the variable is unset if there
// was none.
class StartUpTest : public ConverterWindowTest {
 protected:
  void SetUp() override {
    ConverterWindowTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) old_config_ = old;
    setenv("XDG_CONFIG_HOME", (config_.Path() / "config").c_str(), 1);
    setenv("XDG_VIDEOS_DIR", (config_.Path() / "Videos").c_str(), 1);
  }
  void TearDown() override {
    if (old_config_) setenv("XDG_CONFIG_HOME", old_config_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_VIDEOS_DIR");
    ConverterWindowTest::TearDown();
  }

  // Starts the program with `site`; `run` stands in for the main window.
  int Start(const std::string& site, CvantorelApp::MainDialogRun run = {}) {
    ++starts_;
    // The wrapper counts each call of the main-window seam even when `run` is empty, so tests can
    // see that Run reached the main window.
    CvantorelApp application(
        [&](CvantorelApp& app) {
          ++runs_;
          if (run) run(app);
        },
        ConverterStartUp{site, SkinOf("converter")});
    return application.Run();
  }

  TempFolder config_;
  std::optional<std::string> old_config_;
  int starts_ = 0;
  int runs_ = 0;
};

TEST_F(StartUpTest, AFirstStartWritesEveryValueWithItsDefaultBeforeTheMainWindowRuns) {
  bool sawStore = false;
  Start("", [&](CvantorelApp& app) {
    // By the time the main window runs, everything it reads is in place.
    const std::map<std::string, std::string> expected = {
        {"Home page", ""},       {"Version", "5.4.2"}, {"Help", ""},           {"ShutDown", "0"},
        {"SavePath", DefaultSavePath()}, {"Support", ""}, {"IfFirstRun", "0"}, {"CurrentFormat", "0"},
        {"CurrentProfile", "0"}};
    // Each setting is compared by name, and the failure message names the one that differs.
    for (const auto& [name, value] : expected) EXPECT_EQ(Stored(name), value) << name;
    EXPECT_EQ(AppTitle, "Velk Video Converter 5.4.2");
    EXPECT_EQ(VersionInUse, "5.4.2");
    EXPECT_EQ(ShutDownInUse, "0");
    // The engine's running product must share the converter's settings key, so values it writes
    // land beside these.
    EXPECT_EQ(RunningProduct().settingsKeyPath, SettingsKeyPath) << "the engine writes under the converter's key";
    EXPECT_EQ(SavePathInUse, (config_.Path() / "Videos" / "Velk Video Converter").string());
    EXPECT_EQ(CurrentCategory, 0);
    EXPECT_EQ(CurrentProfileIndex, 0);
    EXPECT_TRUE(HelpPageInUse.empty()) << "no site: no help page";
    EXPECT_FALSE(MakerSiteInUse.HasSite());
    EXPECT_TRUE(MakerSiteInUse.UpdateInfo().empty()) << "no site: no update check";
    EXPECT_TRUE(MakerSiteInUse.DownloadPage().empty()) << "no site: no download offer";
    // The skin record holds the combo pictures and colours.
    const skin::SkinTable& table = skin::TheSkinTable();
    EXPECT_TRUE(table.comboFace && table.comboList && table.comboButton && table.comboPopup && table.comboHotItem &&
                table.comboScroll);
    EXPECT_EQ(table.comboLightColor, 0xFAFAFAu);
    EXPECT_EQ(table.comboDarkColor, 0xDCDCDCu);
    EXPECT_NE(table.layeredWindowEntry, nullptr);
    // While the main window runs, the application is registered as the current one.
    EXPECT_EQ(app::Application::Current(), &app);
    sawStore = true;
  });
  EXPECT_TRUE(sawStore);
  EXPECT_EQ(runs_, 1);
  // Once Run returns, the skin table has been released.
  EXPECT_FALSE(skin::TheSkinTable().comboFace) << "released at exit";
}

TEST_F(StartUpTest, TheMakersSiteGivesTheAddressDefaults) {
  Start(kLocalSite);
  // With a site, the home page, help page and support address are derived from it and stored.
  EXPECT_EQ(Stored("Home page"), kLocalSite + "/");
  EXPECT_EQ(Stored("Help"), kLocalSite + "/video-converter.html");
  EXPECT_EQ(Stored("Support"), "mailto:support@127.0.0.1");
  EXPECT_EQ(HelpPageInUse, kLocalSite + "/video-converter.html");
  EXPECT_EQ(MakerSiteInUse.UpdateInfo(), kLocalSite + "/softinfo.ini");
  EXPECT_EQ(MakerSiteInUse.DownloadPage(), kLocalSite + "/download/velk-video-converter.deb");
}

// Holds the site given to Start, the help text stored before the start, and the help page expected
// in use afterwards.
struct HelpCase {
  const char* name;
  std::string site;
  std::string stored;
  std::string inUse;
  friend void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }
};

class HelpPageRule : public StartUpTest, public ::testing::WithParamInterface<HelpCase> {};

// The help page is used only when a site is set and the stored text is a web address on that site.
// Whatever is used, the stored text itself is never rewritten.
TEST_P(HelpPageRule, OnlyAWebAddressOfAProductWithASiteIsOpened) {
  const HelpCase& c = GetParam();
  Store("Help", c.stored);
  Start(c.site);
  EXPECT_EQ(HelpPageInUse, c.inUse);
  EXPECT_EQ(Stored("Help"), c.stored) << "the stored text stays";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpPageRule,
    ::testing::Values(HelpCase{"StoredPageOfTheSite", kLocalSite, kLocalSite + "/guide.html", kLocalSite + "/guide.html"},
                      HelpCase{"NoSiteNoPage", "", "https://example.com/help.html", ""},
                      HelpCase{"FileAddress", kLocalSite, "file:///etc/passwd", ""},
                      HelpCase{"ShellText", kLocalSite, "http://x.org/;rm -rf ~", ""},
                      HelpCase{"OtherScheme", kLocalSite, "javascript:alert(1)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the stored text, the index expected in use, and the stored text expected after the start.
// Text with no number reads as 0 but is left untouched, while negative or out-of-range numbers are
// also rewritten as "0".
struct IndexCase {
  const char* name;
  std::string stored;
  int inUse;
  std::string storedAfter;
  friend void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }
};

class CurrentFormatValues : public StartUpTest, public ::testing::WithParamInterface<IndexCase> {};

// Categories 0 to 14 are kept. For example, "14" stays 14, while "15" falls back to 0 and is
// stored back. " 3rd" reads 3 because leading blanks are skipped and trailing text is ignored.
TEST_P(CurrentFormatValues, OutsideTheCategoriesFallBackToTheFirst) {
  const IndexCase& c = GetParam();
  Store("CurrentFormat", c.stored);
  Start("");
  EXPECT_EQ(CurrentCategory, c.inUse);
  EXPECT_EQ(Stored("CurrentFormat"), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentFormatValues,
                         ::testing::Values(IndexCase{"Valid", "7", 7, "7"}, IndexCase{"Last", "14", 14, "14"},
                                           IndexCase{"OnePastTheLast", "15", 0, "0"},
                                           IndexCase{"Negative", "-1", 0, "0"},
                                           IndexCase{"PastTheIntRange", "99999999999", 0, "0"},
                                           IndexCase{"NotANumberReadsAsZero", "abc", 0, "abc"},
                                           IndexCase{"LeadingDigitsCount", " 3rd", 3, " 3rd"}),
                         [](const auto& info) { return std::string(info.param.name); });

class CurrentProfileValues : public StartUpTest, public ::testing::WithParamInterface<IndexCase> {};

// No upper bound is applied to the profile at start-up. A too-large profile is only caught when
// the profiles are read, as the next test shows.
TEST_P(CurrentProfileValues, NegativeOrOverflowingFallBackToTheFirst) {
  const IndexCase& c = GetParam();
  Store("CurrentProfile", c.stored);
  Start("");
  EXPECT_EQ(CurrentProfileIndex, c.inUse);
  EXPECT_EQ(Stored("CurrentProfile"), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentProfileValues,
                         ::testing::Values(IndexCase{"Valid", "5", 5, "5"},
                                           IndexCase{"Negative", "-3", 0, "0"},
                                           IndexCase{"OnePastTheIntRange", "2147483648", 0, "0"},
                                           IndexCase{"FarPastTheIntRange", "-99999999999999999999", 0, "0"},
                                           IndexCase{"NotANumberReadsAsZero", "first", 0, "first"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Profile 500 in category 3 survives start-up, but LoadDeviceProfiles resets it to 0 and that
// value is stored back, while the format stays 3. The profile folder is cleared again so later
// tests do not read from it.
TEST_F(StartUpTest, AProfilePastTheCategorysLastFallsBackWhenTheProfilesAreRead) {
  Store("CurrentFormat", "3");
  Store("CurrentProfile", "500");
  Start("", [](CvantorelApp&) {
    SetProfileFolder(std::string(VELK_RESOURCES_DIR) + "/");
    CONVERT_PARAM job;
    LoadDeviceProfiles(ProfileOptionLists, job, CurrentProfileIndex);
    SetProfileFolder("");
    EXPECT_EQ(CurrentProfileIndex, 0);
  });
  EXPECT_EQ(Stored("CurrentProfile"), "0");
  EXPECT_EQ(Stored("CurrentFormat"), "3");
}

TEST_F(StartUpTest, AnOverLongOrEmptySavePathIsReplacedByTheDefault) {
  // Lengths of 300 and 260, and an empty path, are each replaced by the default, both in use and
  // in storage.
  for (const std::string& stored : {std::string(300, 'p'), std::string(260, 'q'), std::string()}) {
    Store("SavePath", stored);
    Start("");
    EXPECT_EQ(SavePathInUse, DefaultSavePath()) << stored.size();
    EXPECT_EQ(Stored("SavePath"), DefaultSavePath()) << stored.size();
  }
  // "/" plus 258 characters makes 259, which is kept, while 260 is already replaced. The limit
  // therefore falls between the two.
  const std::string longest = "/" + std::string(258, 'r');
  Store("SavePath", longest);
  Start("");
  EXPECT_EQ(SavePathInUse, longest) << "259 characters still fit";
}

TEST_F(StartUpTest, TheRunningVersionWinsOverTheStoredOneAndIsWrittenBack) {
  // Whatever version is stored, including an empty one or a newer one, the running version is used
  // in the title and written back.
  for (const char* stored : {"5.0", "9.9.9", "", "5.4.2"}) {
    Store("Version", stored);
    Start("");
    EXPECT_EQ(VersionInUse, "5.4.2") << stored;
    EXPECT_EQ(AppTitle, "Velk Video Converter 5.4.2") << stored;
    EXPECT_EQ(Stored("Version"), "5.4.2") << stored;
  }
}

// Stored values that pass the checks are used and kept as they are, even when a site would have
// given other defaults.
TEST_F(StartUpTest, StoredValuesThatServeAreKeptAsTheyAre) {
  const std::string folder = (config_.Path() / "Out").string();
  Store("ShutDown", "1");
  Store("SavePath", folder);
  Store("IfFirstRun", "1");
  Store("Home page", "https://example.org/");
  Start(kLocalSite);
  EXPECT_EQ(ShutDownInUse, "1");
  EXPECT_EQ(SavePathInUse, folder);
  EXPECT_EQ(HomePageInUse, "https://example.org/");
  EXPECT_EQ(Stored("IfFirstRun"), "1");
  EXPECT_EQ(Stored("SavePath"), folder);
}

// The main window is 800×530 at (112,119), so a box centred over it has its middle near (512,384).
// The main window must also be disabled while the box shows. BoxHand waits because the box appears
// only when the worker's call reaches this thread.
TEST_F(StartUpTest, WhileTheMainWindowRunsAWorkerThreadsBoxShowsOverIt) {
  std::atomic<int> answer{0};
  Start("", [&](CvantorelApp& app) {
    app::DialogLayout layout;
    layout.caption = "Velk Video Converter";
    layout.rect = win::Rect::FromSize(112, 119, 800, 530);
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    app::Dialog mainWindow(layout);
    ASSERT_TRUE(mainWindow.CreateModeless());
    app.SetMainWindow(&mainWindow);
    BoxHand hand;
    hand.Next(
        [&](win::WindowHandle box) {
          ASSERT_NE(box, 0u);
          const win::Rect r = win::GetWindowRect(box);
          EXPECT_NEAR((r.left + r.right) / 2, 112 + 400, 1) << "centred over the main window";
          EXPECT_NEAR((r.top + r.bottom) / 2, 119 + 265, 1);
          EXPECT_FALSE(win::IsWindowEnabled(mainWindow.Handle()));
          Click(Center(win::GetDlgItem(box, 1)));
        },
        true);
    win::MessageLoop& loop = win::MessageLoop::ForCurrentThread();
    std::thread worker([&] {
      answer = ShowMessageBox("Information", 0, "This product has the newest version 5.4.3,download it right now?", 0x44);
      // Wake lets RunUntil check its condition again after the answer is stored, rather than
      // waiting for some other message.
      loop.Wake();
    });
    loop.RunUntil([&] { return answer.load() != 0; });
    worker.join();
    // The main-window pointer is cleared before the window is destroyed, so the application never
    // holds a destroyed window.
    app.SetMainWindow(nullptr);
    mainWindow.DestroyWindow();
  });
  EXPECT_EQ(answer, 6);
}

struct NumberCase {
  const char* text;
  SettingNumber kind;
  int value;
};

// Leading blanks and a sign are read, and trailing text is ignored. Numbers outside int give
// kOutOfRange, and text with no digits gives kNoNumber, both with value 0. Starting value at -99
// shows it is written in every case.
TEST(ReadSettingNumber, ReadsAsTheCLibraryDoesButKnowsOverflow) {
  const NumberCase cases[] = {
      {"0", SettingNumber::kNumber, 0},           {"42", SettingNumber::kNumber, 42},
      {"  -7", SettingNumber::kNumber, -7},       {"+12x", SettingNumber::kNumber, 12},
      {"2147483647", SettingNumber::kNumber, 2147483647},
      {"-2147483648", SettingNumber::kNumber, -2147483647 - 1},
      {"2147483648", SettingNumber::kOutOfRange, 0},
      {"123456789012345678901234567890", SettingNumber::kOutOfRange, 0},
      {"", SettingNumber::kNoNumber, 0},          {"x1", SettingNumber::kNoNumber, 0},
      {"-", SettingNumber::kNoNumber, 0},         {" ", SettingNumber::kNoNumber, 0},
  };
  for (const NumberCase& c : cases) {
    int value = -99;
    EXPECT_EQ(ReadSettingNumber(c.text, value), c.kind) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

}  // namespace
