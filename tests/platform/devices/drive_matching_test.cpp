/*
 * Tests how paths are matched to optical drives and how a drive is chosen to load. NamesDrive and
 * ShouldLoadOnArrival decide whether a path, or an arriving disc, belongs to the drive the player
 * points at. DriveOfDiscPath finds which listed drive holds a disc path. AutoLoadScan and
 * ChooseOpenSourceStart pick drives from an OpticalDrive list. The DriveNames fixture builds a
 * temporary folder with real files and a symbolic link, so links are resolved and not just
 * compared as text.
 */
#include "platform/devices/drive_matching.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace {

using devices::OpticalDrive;
using ::testing::ElementsAre;

// A stand-in /dev: a node file, a link to it as udev makes them, a folder
// and an image.
class DriveNames : public ::testing::Test {
 protected:
  // node_, other_ and image_ hold the full paths that Write returns, and the cases below pass them
  // straight to the matchers.
  void SetUp() override {
    node_ = folder_.Write("sr0", "");
    other_ = folder_.Write("sr1", "");
    std::filesystem::create_symlink(node_, folder_.File("dvd"));
    std::filesystem::create_directory(folder_.File("VIDEO_TS"));
    image_ = folder_.Write("movie.iso", "not really");
  }

  TempFolder folder_;
  std::string node_;
  std::string other_;
  std::string image_;
};

TEST_F(DriveNames, APathNamesADriveByItsNodeOrALinkToIt) {
  struct Case {
    std::string path;
    bool names;
  };
  // A path names the drive when it reaches the same node: the node itself, the dvd link, or a path
  // with a "./" segment. Another node, a folder, an image file, a missing path and empty text do
  // not; an empty drive node matches nothing.
  const Case cases[] = {
      {node_, true},
      {folder_.File("dvd"), true},
      {folder_.File("./sr0"), true},
      {other_, false},
      {folder_.File("VIDEO_TS"), false},
      {image_, false},
      {folder_.File("missing"), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(devices::NamesDrive(c.path, node_), c.names) << c.path;
  EXPECT_FALSE(devices::NamesDrive(node_, ""));
}

TEST_F(DriveNames, OnlyADiscArrivingInTheDvdPathsDriveIsLoadedAndOnlyWithAutoLoad) {
  struct Case {
    std::string arrived;
    std::string dvdPath;
    bool autoLoad;
    bool load;
  };
  // Loading needs all three conditions: AutoLoad on, a dvd path that names the drive, and the
  // arrived node being that drive.
  const Case cases[] = {
      {node_, node_, true, true},
      {node_, folder_.File("dvd"), true, true},  // the path names the drive by its link
      {node_, node_, false, false},              // AutoLoad off
      {other_, node_, true, false},              // another drive
      {node_, folder_.File("VIDEO_TS"), true, false},
      {node_, image_, true, false},
      {node_, "", true, false},  // nothing opened yet
      {"", node_, true, false},  // an unknown unit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(devices::ShouldLoadOnArrival(c.arrived, c.dvdPath, c.autoLoad), c.load)
        << c.arrived << " into " << c.dvdPath << " autoload " << c.autoLoad;
  }
}

// A region belongs to a drive: the disc path finds its drive by the node,
// a link to it, or the folder the drive's disc is mounted at; a folder
// elsewhere and an image (even one stored on a mounted disc) find none.
TEST_F(DriveNames, ADiscPathFindsTheDriveThatHoldsIt) {
  const std::string mounted = folder_.File("media/MOVIE");
  std::filesystem::create_directories(mounted + "/VIDEO_TS");
  std::filesystem::create_directories(folder_.File("media/OTHER/video_ts"));
  const std::string storedImage = folder_.Write("media/MOVIE/copy.iso", "not really");
  // The second drive lists the dvd link among its names, holds a disc and is mounted at mounted.
  // The first drive holds no disc and has no mount folder.
  const std::vector<OpticalDrive> drives = {
      {other_, {}, false, "", ""},
      {node_, {folder_.File("dvd")}, true, "MOVIE", mounted},
  };
  struct Case {
    std::string path;
    std::string drive;
  };
  // Paths inside the mount folder find the drive, with or without a trailing slash. A sibling
  // folder with its own video_ts does not, and neither does an image stored under the mount
  // folder.
  const Case cases[] = {
      {node_, node_},
      {folder_.File("dvd"), node_},
      {other_, other_},
      {mounted, node_},
      {mounted + "/", node_},
      {mounted + "/VIDEO_TS", node_},
      {folder_.File("media/OTHER"), ""},
      {folder_.File("media/OTHER/video_ts"), ""},
      {folder_.File("VIDEO_TS"), ""},
      {image_, ""},
      {storedImage, ""},
      {folder_.File("missing"), ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(devices::DriveOfDiscPath(c.path, drives), c.drive) << c.path;
  // Node names the system knows only by text still match as text.
  EXPECT_EQ(devices::DriveOfDiscPath("/dev/sr9", {{"/dev/sr9", {}, true, "", ""}}), "/dev/sr9");
  EXPECT_EQ(devices::DriveOfDiscPath("/dev/dvd9", {{"/dev/sr9", {"/dev/dvd9"}, true, "", ""}}), "/dev/sr9");
  EXPECT_EQ(devices::DriveOfDiscPath(node_, {}), "");
}

// sr0 holds no disc, sr1 holds one and has a mount folder, and sr2 holds one with no mount folder.
// The scan and start tests below rely on this order.
const std::vector<OpticalDrive> kDrives = {
    {"/dev/sr0", {}, false, "", ""},
    {"/dev/sr1", {}, true, "FIRST", "/media/FIRST"},
    {"/dev/sr2", {}, true, "SECOND", ""},
};

// Only drives holding a disc are tried, in list order. The scan stops at the first whose callback
// returns true and returns that node.
TEST(AutoLoadScan, TriesDrivesHoldingADiscInOrderUntilOneOpens) {
  std::vector<std::string> tried;
  const std::string opened = devices::AutoLoadScan(kDrives, [&](const std::string& node) {
    tried.push_back(node);
    return node == "/dev/sr2";
  });
  EXPECT_THAT(tried, ElementsAre("/dev/sr1", "/dev/sr2"));
  EXPECT_EQ(opened, "/dev/sr2");

  tried.clear();
  EXPECT_EQ(devices::AutoLoadScan(kDrives, [&](const std::string& node) {
              tried.push_back(node);
              return true;
            }),
            "/dev/sr1");
  EXPECT_THAT(tried, ElementsAre("/dev/sr1"));
}

TEST(AutoLoadScan, NoneOpeningOrNoDriveOpensNothingSilently) {
  int tries = 0;
  // When every open fails, exactly the two drives with discs are tried and the result is empty. An
  // empty list tries nothing, so tries stays at 2, and a null callback opens nothing.
  EXPECT_EQ(devices::AutoLoadScan(kDrives, [&](const std::string&) { return ++tries, false; }), "");
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(devices::AutoLoadScan({}, [&](const std::string&) { return ++tries, true; }), "");
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(devices::AutoLoadScan(kDrives, nullptr), "");
}

// The start is the first drive holding a disc, with its mount folder if it has one. Drives with no
// disc among them means refuse; no drives at all means no refusal and no start.
TEST(OpenSourceStart, StartsAtTheFirstDiscRefusesWhenNoDriveHoldsOneAndIsFreeWithoutDrives) {
  const devices::OpenSourceStart withDisc = devices::ChooseOpenSourceStart(kDrives);
  EXPECT_FALSE(withDisc.refuse);
  EXPECT_EQ(withDisc.deviceNode, "/dev/sr1");
  EXPECT_EQ(withDisc.startFolder, "/media/FIRST");

  const devices::OpenSourceStart unmounted =
      devices::ChooseOpenSourceStart({{"/dev/sr0", {}, false, "", ""}, {"/dev/sr2", {}, true, "SECOND", ""}});
  EXPECT_FALSE(unmounted.refuse);
  EXPECT_EQ(unmounted.deviceNode, "/dev/sr2");
  EXPECT_EQ(unmounted.startFolder, "");

  const devices::OpenSourceStart empty = devices::ChooseOpenSourceStart({{"/dev/sr0", {}, false, "", ""}});
  EXPECT_TRUE(empty.refuse);
  EXPECT_EQ(empty.deviceNode, "");

  const devices::OpenSourceStart none = devices::ChooseOpenSourceStart({});
  EXPECT_FALSE(none.refuse);
  EXPECT_EQ(none.deviceNode, "");
  EXPECT_EQ(none.startFolder, "");
}

}  // namespace
