// A disc played from a DVD drive that keeps its own region: the graph
// refuses it at the start of playback with the region error when the
// drive's region is not one the disc's video manager allows, and plays it
// as usual anywhere else. The drives are fakes; the discs are copies of the
// fixture whose video manager names their regions.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/outside/tolmire/dvd_disc_info.h"
#include "platform/outside/tolmire/dvd_region_check.h"
#include "tests/platform/devices/fake_dvd_drive.h"
#include "tests/platform/outside/tolmire/dvd_graph_harness.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using dvd_test::GraphUnderTest;
using dvd_test::Recorder;

constexpr unsigned kRegion1 = 0x01;
constexpr unsigned kRegions1And2 = 0x03;
constexpr unsigned kEveryRegion = 0xFF;
constexpr unsigned kNoRegion = 0x00;

TEST(DvdRegionRuleTest, ADriveRefusesOnlyADiscThatSharesNoneOfItsSetRegions) {
  struct Case {
    const char* name;
    devices::RegionSetting setting;
    unsigned drivePlays;
    bool enforced;
    unsigned disc;
    bool refused;
  };
  const Case cases[] = {
      {"region 2 drive, region 1 disc", devices::RegionSetting::kSet, 0x02, true, kRegion1, true},
      {"last change left", devices::RegionSetting::kLastChance, 0x02, true, kRegion1, true},
      {"fixed for good", devices::RegionSetting::kPermanent, 0x80, true, kRegion1, true},
      {"region 2 drive, regions 1 and 2 disc", devices::RegionSetting::kSet, 0x02, true, kRegions1And2, false},
      {"region 1 drive, region 1 disc", devices::RegionSetting::kSet, 0x01, true, kRegion1, false},
      {"a disc free of regions", devices::RegionSetting::kSet, 0x02, true, kEveryRegion, false},
      {"no region set yet", devices::RegionSetting::kNotSet, 0x00, true, kRegion1, false},
      {"set, yet playing no region", devices::RegionSetting::kSet, 0x00, true, kRegion1, false},
      {"a drive that leaves regions to the player", devices::RegionSetting::kSet, 0x02, false, kRegion1, false},
      {"a disc that names no region", devices::RegionSetting::kSet, 0x02, true, kNoRegion, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices::DriveRegionState state;
    state.setting = c.setting;
    state.playable = c.drivePlays;
    state.region = devices::SingleRegion(c.drivePlays);
    state.enforced = c.enforced;
    EXPECT_EQ(tolmire::DriveRefusesDisc(state, c.disc), c.refused);
  }
}

// The discs, made once for the suite: each graph on one of them is then
// quick to open again.
class DvdRegionDiscs {
 public:
  static DvdRegionDiscs& Get() {
    static DvdRegionDiscs discs;
    return discs;
  }
  fs::path ForRegions(unsigned playable) {
    const fs::path folder = root_.Path() / ("regions-" + std::to_string(playable));
    if (!fs::exists(folder / "VIDEO_TS" / "VIDEO_TS.IFO") && !dvd_fixture::CopyForRegions(folder, playable)) return {};
    return folder;
  }
  // An image of the fixture whose video manager allows region 1 only.
  fs::path Region1Image() {
    const fs::path image = root_.Path() / "image" / "disc.iso";
    if (fs::exists(image)) return image;
    const fs::path made = dvd_fixture::MakeIsoImage(root_.Path() / "image", "REGION1");
    if (made.empty() || !dvd_fixture::SetPlayableRegions(made, kRegion1)) return {};
    return made;
  }
  fs::path Root() const { return root_.Path(); }

 private:
  TempFolder root_;
};

TEST(DvdRegionDiscTest, TheVideoManagerTellsTheDiscsRegions) {
  for (unsigned playable : {kRegion1, kRegions1And2, kEveryRegion, kNoRegion}) {
    SCOPED_TRACE(playable);
    const fs::path disc = DvdRegionDiscs::Get().ForRegions(playable);
    ASSERT_FALSE(disc.empty());
    std::string error;
    const auto info = tolmire::DvdDiscInfo::Open(disc.string(), error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->Regions(), playable);
  }
  std::string error;
  const auto fixture = tolmire::DvdDiscInfo::Open(dvd_fixture::Folder().string(), error);
  ASSERT_TRUE(fixture) << error;
  EXPECT_EQ(fixture->Regions(), kEveryRegion) << "the fixture is made free of regions";
}

// Where the disc is and what its drive says.
struct RegionCase {
  std::string name;
  unsigned discRegions;
  enum Where { kMountedFolder, kVideoTsFolder, kDeviceNode, kFolderInNoDrive, kImage } where;
  std::function<void(FakeDvdDriveState&)> drive;  // the drive's state, from a region 2 drive
  bool refused;
  bool driveAsked;
};

void Unchanged(FakeDvdDriveState&) {}

// A graph on a disc in a fake drive: region 2, four changes left, the disc
// in it said by its copyright record to be for region 1.
class DvdRegionDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_ = std::make_shared<FakeDvdDriveState>();
    access_.open = FakeDvdDriveOpener(drive_);
    access_.list = [this] { return drives_; };
  }
  void TearDown() override { EXPECT_EQ(drive_->open, 0) << "the drive is closed after each question"; }

  // The disc path of the case, with the drive list that goes with it.
  fs::path Place(const RegionCase& c) {
    DvdRegionDiscs& discs = DvdRegionDiscs::Get();
    if (c.where == RegionCase::kImage) {
      drives_ = {{"/dev/sr0", {"/dev/dvd"}, true, "MOVIE", ""}};
      return discs.Region1Image();
    }
    if (c.where == RegionCase::kDeviceNode) {
      // The image stands where the drive's device node would: the path names
      // the drive, and libdvdread reads the disc from it all the same.
      const fs::path node = discs.Region1Image();
      drives_ = {{node.string(), {}, true, "MOVIE", ""}};
      return node;
    }
    const fs::path disc = discs.ForRegions(c.discRegions);
    if (disc.empty()) return {};
    const std::string mounted = c.where == RegionCase::kFolderInNoDrive ? (discs.Root() / "elsewhere").string()
                                                                        : disc.string();
    drives_ = {{"/dev/sr1", {}, false, "", ""}, {"/dev/sr0", {"/dev/dvd"}, true, "MOVIE", mounted}};
    return c.where == RegionCase::kVideoTsFolder ? disc / "VIDEO_TS" : disc;
  }

  // Waits for the event among those taken since `from`.
  static bool WaitForEventSince(GraphUnderTest& graph, std::size_t from, LONG code, LONG_PTR param1) {
    return graph.WaitFor([&] { return CountSince(graph, from, code, param1) > 0; });
  }
  static int CountSince(const GraphUnderTest& graph, std::size_t from, LONG code, LONG_PTR param1) {
    int count = 0;
    for (std::size_t i = from; i < graph.Events().size(); ++i)
      if (graph.Events()[i].code == code && graph.Events()[i].param1 == param1) ++count;
    return count;
  }

  std::shared_ptr<FakeDvdDriveState> drive_;
  std::vector<devices::OpticalDrive> drives_;
  devices::DriveAccess access_;
};

class DvdRegionGraphTest : public DvdRegionDriveTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(DvdRegionGraphTest, PlaysOrIsRefusedForItsRegionWhenPlaybackStarts) {
  const RegionCase& c = GetParam();
  c.drive(*drive_);
  const fs::path disc = Place(c);
  ASSERT_FALSE(disc.empty());
  GraphUnderTest graph(disc, access_);
  ASSERT_TRUE(graph.Opened()) << "the graph is built whatever the region: the refusal comes when playback starts";
  EXPECT_TRUE(drive_->opened.empty()) << "building asks no drive";
  graph.Deliver();
  ASSERT_EQ(S_OK, graph.control->Run());

  if (c.refused) {
    ASSERT_TRUE(graph.WaitForEvent(EC_DVD_ERROR, DVD_ERROR_InvalidDiscRegion));
    EXPECT_EQ(Recorder::Instance().PictureCount(), 0u);
    EXPECT_FALSE(graph.HasEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_FirstPlay)) << "the disc did not start";
    EXPECT_EQ(graph.Domain(), DVD_DOMAIN_Stop);
  } else {
    ASSERT_TRUE(graph.WaitFor([] { return Recorder::Instance().PictureCount() > 0; }));
    EXPECT_TRUE(graph.HasEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_FirstPlay));
    for (const dvd_test::Event& e : graph.Events()) EXPECT_NE(e.code, EC_DVD_ERROR) << "error " << e.param1;
  }
  EXPECT_EQ(drive_->opened, c.driveAsked ? std::vector<std::string>{drives_.back().deviceNode}
                                         : std::vector<std::string>{});
  EXPECT_TRUE(drive_->sent.empty()) << "playing never changes the drive's region";
  EXPECT_TRUE(drive_->unknownRequests.empty());
}

const RegionCase kRegionCases[] = {
    {"region 1 disc in a region 2 drive by its mounted folder", kRegion1, RegionCase::kMountedFolder, Unchanged, true,
     true},
    {"region 1 disc in a region 2 drive by its VIDEO_TS folder", kRegion1, RegionCase::kVideoTsFolder, Unchanged, true,
     true},
    {"region 1 disc in a region 2 drive by the drive's node", kRegion1, RegionCase::kDeviceNode, Unchanged, true, true},
    {"region 1 disc in a drive on its last change", kRegion1, RegionCase::kMountedFolder,
     [](FakeDvdDriveState& d) {
       d.setting = 2;
       d.userChanges = 1;
     },
     true, true},
    {"a disc that bars every region, its copyright record region 1", kNoRegion, RegionCase::kMountedFolder, Unchanged,
     true, true},
    {"a disc that bars every region and a drive that does not tell the disc's", kNoRegion, RegionCase::kMountedFolder,
     [](FakeDvdDriveState& d) { d.discRmi.reset(); }, false, true},
    {"a disc free of regions in a region 2 drive", kEveryRegion, RegionCase::kMountedFolder, Unchanged, false, true},
    {"a disc for regions 1 and 2 in a region 2 drive", kRegions1And2, RegionCase::kMountedFolder, Unchanged, false,
     true},
    {"region 1 disc in a region 1 drive", kRegion1, RegionCase::kMountedFolder,
     [](FakeDvdDriveState& d) { d.regionMask = 0xFE; }, false, true},
    {"region 1 disc in a drive with no region yet", kRegion1, RegionCase::kMountedFolder,
     [](FakeDvdDriveState& d) {
       d.setting = 0;
       d.regionMask = 0xFF;
     },
     false, true},
    {"region 1 disc in a drive that does not tell its region", kRegion1, RegionCase::kMountedFolder,
     [](FakeDvdDriveState& d) { d.readError = ENOSYS; }, false, true},
    {"region 1 disc in a drive that cannot be opened", kRegion1, RegionCase::kMountedFolder,
     [](FakeDvdDriveState& d) { d.openError = EACCES; }, false, true},
    {"region 1 disc in a drive that leaves regions to the player", kRegion1, RegionCase::kMountedFolder,
     [](FakeDvdDriveState& d) { d.rpcScheme = 0; }, false, true},
    {"region 1 folder in no drive", kRegion1, RegionCase::kFolderInNoDrive, Unchanged, false, false},
    {"region 1 image", kRegion1, RegionCase::kImage, Unchanged, false, false},
};

INSTANTIATE_TEST_SUITE_P(Discs, DvdRegionGraphTest, ::testing::ValuesIn(kRegionCases),
                         testsupport::NameFromField(&RegionCase::name));

// The drive is asked at every start: once it plays the disc's region, the
// disc starts over at its first play, as after a region change.
TEST_F(DvdRegionDriveTest, ARefusedDiscPlaysFromItsStartOnceTheDriveTakesItsRegion) {
  const fs::path disc = DvdRegionDiscs::Get().ForRegions(kRegion1);
  ASSERT_FALSE(disc.empty());
  drives_ = {{"/dev/sr0", {}, true, "MOVIE", disc.string()}};
  GraphUnderTest graph(disc, access_);
  ASSERT_TRUE(graph.Opened());
  graph.Deliver();
  ASSERT_EQ(S_OK, graph.control->Run());
  ASSERT_TRUE(graph.WaitForEvent(EC_DVD_ERROR, DVD_ERROR_InvalidDiscRegion));

  // A command is refused as the start was: nothing is read, and the caller
  // is not told that the title plays.
  EXPECT_EQ(VFW_E_DVD_INCOMPATIBLE_REGION, graph.dvd->PlayTitle(dvd_fixture::kMainTitle, DVD_CMD_FLAG_Block));
  graph.PumpEvents();
  EXPECT_EQ(Recorder::Instance().PictureCount(), 0u);
  EXPECT_FALSE(graph.HasEvent(EC_DVD_TITLE_CHANGE, dvd_fixture::kMainTitle));

  // Stopped and started again while the drive still plays region 2: refused again.
  ASSERT_EQ(S_OK, graph.control->Stop());
  graph.PumpEvents();
  const std::size_t again = graph.Events().size();
  ASSERT_EQ(S_OK, graph.control->Run());
  ASSERT_TRUE(WaitForEventSince(graph, again, EC_DVD_ERROR, DVD_ERROR_InvalidDiscRegion));
  EXPECT_EQ(Recorder::Instance().PictureCount(), 0u);
  EXPECT_EQ(drive_->opened.size(), 2u) << "asked at each start";

  // The drive takes region 1; the disc is started over as the region change does it.
  drive_->regionMask = 0xFE;
  ASSERT_EQ(S_OK, graph.control->Stop());
  ASSERT_EQ(S_OK, graph.control->Pause());
  ASSERT_EQ(S_OK, graph.dvd->SetOption(DVD_ResetOnStop, TRUE));
  ASSERT_EQ(S_OK, graph.control->Stop());
  ASSERT_EQ(S_OK, graph.dvd->SetOption(DVD_ResetOnStop, FALSE));
  graph.PumpEvents();
  const std::size_t restarted = graph.Events().size();
  ASSERT_EQ(S_OK, graph.control->Run());
  ASSERT_TRUE(graph.WaitFor([] { return Recorder::Instance().PictureCount() > 0; }));
  ASSERT_TRUE(WaitForEventSince(graph, restarted, EC_DVD_STILL_ON, FALSE)) << "the menu, reached from first play";
  EXPECT_EQ(CountSince(graph, restarted, EC_DVD_ERROR, DVD_ERROR_InvalidDiscRegion), 0);
  EXPECT_EQ(CountSince(graph, restarted, EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_FirstPlay), 1);
  EXPECT_EQ(graph.Domain(), DVD_DOMAIN_VideoManagerMenu);
  EXPECT_EQ(drive_->open, 0);
}

}  // namespace
