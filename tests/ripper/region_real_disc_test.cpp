// The region error on the real DVD graph, through the navigation core: a
// disc for region 1 in a drive of region 2 is refused when it starts, the
// core shows the region error and opens the region chooser over the drive,
// the user picks the disc's region, and the disc plays from its start with
// pictures delivered. A disc the drive may play starts without a word. The
// drive is a fake; the discs are copies of the fixture whose video manager
// names their regions.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "companions/message_box_look.h"
#include "platform/app/control_messages.h"
#include "platform/com/unknown.h"
#include "platform/outside/tolmire/tolmire.h"
#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/screenshot.h"
#include "platform/win/messages/message_loop.h"
#include "ripper/dvd_event_texts.h"
#include "ripper/dvd_mpc_core.h"
#include "ripper/ripper_skin.h"
#include "ripper/tolmire_graph_source.h"
#include "tests/platform/devices/fake_dvd_drive.h"
#include "tests/ripper/fake_dvd_graph.h"
#include "tests/ripper/region_chooser_driver.h"
#include "tests/support/dvd_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace region_chooser;

constexpr unsigned kRegion1 = 0x01;
constexpr unsigned kEveryRegion = 0xFF;

// The pictures the graph hands to the ripper's callbacks.
std::atomic<int> g_pictures{0};
int CountPicture(int, int, std::int64_t, std::int64_t, char*) {
  ++g_pictures;
  return 1;
}
int PlaySound(int, int, int, std::int64_t, char*) { return 0; }

class OwnerLog final : public IDvdMpcCallback {
 public:
  void OnDomainChange(int domain) override { domains.push_back(domain); }
  void OnDvdError() override { ++errors; }
  std::vector<int> domains;
  int errors = 0;
};

class RegionRealDiscTest : public ::testing::Test {
 public:
  void SetUp() override {
    win::SetDisplayBackend(std::make_shared<win::HeadlessBackend>());
    ripper::LoadSkinResources(RipperSkin());
    host = std::make_unique<app::Wnd>();
    ASSERT_TRUE(host->CreateEx("", "", win::WS_POPUP, 0, win::Rect::FromSize(0, 0, 320, 240), 0));
    g_pictures = 0;
    ASSERT_NE(0, fnStartSendVideoAudioData(CountPicture, PlaySound, nullptr, nullptr, nullptr));
    liveBefore = CUnknown::LiveObjects();
  }
  void TearDown() override {
    core.reset();
    Pump();  // events posted before the core went reach the host's default handling
    fnStartSendVideoAudioData(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CUnknown::LiveObjects(), liveBefore) << "the core or its graph left objects behind";
    EXPECT_EQ(drive->open, 0) << "the drive is closed again";
    later.reset();
    host.reset();
    ripper::FreeSkinResources();
    InstallMessageBoxLook(MessageBoxLook{});
    win::SetDisplayBackend(nullptr);
  }

  // A copy of the fixture for `regions`, in the drive when `inDrive`.
  fs::path Disc(unsigned regions, bool inDrive) {
    const fs::path disc = discs.Path() / ("regions-" + std::to_string(regions));
    if (!dvd_fixture::CopyForRegions(disc, regions)) return {};
    const std::string mounted = inDrive ? disc.string() : (discs.Path() / "elsewhere").string();
    drives = {{"/dev/sr0", {"/dev/dvd"}, true, "MOVIE", mounted}};
    return disc;
  }
  // The core on the real graph; the drives it and the graph reach are the fakes.
  void Open(const fs::path& disc) {
    DvdCoreServices services;
    services.graphs = &TolmireGraphSource::Instance();
    services.messages = &messages;
    services.drives = [this] { return drives; };
    services.openDrive = FakeDvdDriveOpener(drive);
    core = std::make_unique<CDvdMpcCore>(&owner, host->Handle(), std::move(services));
    core->SetDvdPath(disc.string());
    ASSERT_TRUE(core->Init());
  }

  void Pump() { win::MessageLoop::ForCurrentThread().PumpWaiting(); }
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
  }

  TempFolder discs;
  std::vector<devices::OpticalDrive> drives;
  // Region 2 with four changes left; the disc in it said to be for region 1.
  std::shared_ptr<FakeDvdDriveState> drive = std::make_shared<FakeDvdDriveState>();
  std::shared_ptr<FakeDvdGraphState> log = std::make_shared<FakeDvdGraphState>();
  FakeMessagePort messages{log};
  OwnerLog owner;
  std::unique_ptr<app::Wnd> host;
  std::unique_ptr<Later> later = std::make_unique<Later>();
  std::unique_ptr<CDvdMpcCore> core;
  long liveBefore = 0;
};

TEST_F(RegionRealDiscTest, ARefusedDiscOpensTheChooserAndPlaysOnceTheDriveTakesItsRegion) {
  const fs::path disc = Disc(kRegion1, true);
  ASSERT_FALSE(disc.empty());
  Open(disc);

  int picturesAtError = -1;
  std::vector<std::string> chooser;
  messages.whileShown = [&] {
    if (messages.shown.size() != 1) return;
    picturesAtError = g_pictures;
    // The chooser follows the error box: the click waits in its modal loop.
    later->Then([&] {
      CRegionDlg* dialog = Running();
      if (!dialog) return NoChooser();
      for (int id : {CRegionDlg::kDriveId, CRegionDlg::kRegionId, CRegionDlg::kDiscId})
        chooser.push_back(dialog->ItemText(id));
      EXPECT_EQ(dialog->NewRegion().GetCurSel(), 0) << "the disc's region is offered first";
      EXPECT_TRUE(win::SaveWindowPng(dialog->Handle(), ShotPath("region-chooser-real-disc")));
      Click(dialog->Item(app::IDOK));
    });
  };
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  ASSERT_TRUE(WaitFor([&] { return owner.errors > 0; })) << "no region error";

  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, kDvdErrorCaption);
  EXPECT_EQ(messages.shown[0].text,
            "This DVD-Video disc cannot be played, because it is not\nauthored to play in the current system "
            "region.\nThe region mismatch may be fixed by changing the\nsystem region (with DVDRgn.exe).");
  EXPECT_EQ(picturesAtError, 0) << "nothing of the disc played before the error";
  EXPECT_EQ(chooser, (std::vector<std::string>{"/dev/sr0", "2", "1"}));
  EXPECT_EQ(drive->sent, std::vector<unsigned>{0xFE}) << "region 1 asked for";
  EXPECT_EQ(drive->regionMask, 0xFE);

  // The disc starts over on its first play, reaches its menu and shows it.
  ASSERT_TRUE(WaitFor([&] { return g_pictures > 0; })) << "no picture after the change";
  ASSERT_TRUE(WaitFor([&] { return core->InMenu(); }));
  EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);
  EXPECT_EQ(owner.errors, 1);
  EXPECT_EQ(messages.shown.size(), 1u) << "no second error";
  ASSERT_FALSE(owner.domains.empty());
  EXPECT_EQ(owner.domains.back(), DVD_DOMAIN_VideoManagerMenu);
}

// Cancel leaves the drive as it was; playing again meets the same error.
TEST_F(RegionRealDiscTest, ACancelledChooserLeavesTheDiscRefused) {
  const fs::path disc = Disc(kRegion1, true);
  ASSERT_FALSE(disc.empty());
  Open(disc);
  messages.whileShown = [&] {
    later->Then([&] {
      CRegionDlg* dialog = Running();
      if (!dialog) return NoChooser();
      Click(dialog->Item(app::IDCANCEL));
    });
  };
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  ASSERT_TRUE(WaitFor([&] { return owner.errors == 1; }));
  EXPECT_EQ(core->State(), CDvdMpcCore::kStateStopped);
  ASSERT_TRUE(SUCCEEDED(core->Play()));
  ASSERT_TRUE(WaitFor([&] { return owner.errors == 2; }));
  EXPECT_EQ(messages.shown.size(), 2u);
  EXPECT_TRUE(drive->sent.empty());
  EXPECT_EQ(g_pictures, 0);
}

// A disc the drive may play, or one in no drive, plays without a word.
TEST_F(RegionRealDiscTest, ADiscTheDriveMayPlayOrOneInNoDriveStartsWithoutTheError) {
  struct Case {
    const char* name;
    unsigned regions;
    bool inDrive;
  };
  const Case cases[] = {
      {"a disc free of regions in a region 2 drive", kEveryRegion, true},
      {"a region 1 folder in no drive", kRegion1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path disc = Disc(c.regions, c.inDrive);
    ASSERT_FALSE(disc.empty());
    drive->opened.clear();
    g_pictures = 0;
    owner.domains.clear();
    owner.errors = 0;
    Open(disc);
    messages.whileShown = [] { EndAnyModal(); };
    ASSERT_TRUE(SUCCEEDED(core->Play()));
    ASSERT_TRUE(WaitFor([&] { return g_pictures > 0 && core->InMenu(); }));
    EXPECT_EQ(owner.errors, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(drive->opened, c.inDrive ? std::vector<std::string>{"/dev/sr0"} : std::vector<std::string>{});
    EXPECT_EQ(core->State(), CDvdMpcCore::kStatePlaying);
    core.reset();
    Pump();
  }
}

}  // namespace
