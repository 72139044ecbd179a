/*
 * Tests the order of drive nodes, the lookup of a drive by its node or by a link, and the seam
 * through which ListOpticalDrives takes its drives from a lister set by SetOpticalDriveLister
 * instead of from udev. The seam tests put udev back after each test. The last test reads whatever
 * udev reports on the machine it runs on.
 */
#include "platform/devices/optical_drive_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using devices::OpticalDrive;
using ::testing::ElementsAre;

// Keeps only each drive's device node, in the list's order, so a whole order can be compared as
// plain strings.
std::vector<std::string> Nodes(const std::vector<OpticalDrive>& drives) {
  std::vector<std::string> nodes;
  for (const OpticalDrive& drive : drives) nodes.push_back(drive.deviceNode);
  return nodes;
}

TEST(DriveNodeOrder, NumbersInNodesCompareByValue) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Digit runs compare as numbers, so sr2 comes before sr10 even though "1" sorts before "2" as
  // text, and sr007 (7) comes before sr10. Other text compares character by character, so scd0
  // comes before sr0, and a node with no number comes before one with a number.
  const Case cases[] = {
      {"/dev/sr0", "/dev/sr1", true},   {"/dev/sr1", "/dev/sr0", false}, {"/dev/sr2", "/dev/sr10", true},
      {"/dev/sr10", "/dev/sr2", false}, {"/dev/sr9", "/dev/sr9", false}, {"/dev/sr", "/dev/sr0", true},
      {"/dev/scd0", "/dev/sr0", true},  {"/dev/sr007", "/dev/sr10", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(devices::DriveNodeLess(c.a, c.b), c.less) << c.a << " < " << c.b;
  }
  // Equal as numbers yet different text: still a strict order, one way only.
  EXPECT_NE(devices::DriveNodeLess("/dev/sr01", "/dev/sr1"), devices::DriveNodeLess("/dev/sr1", "/dev/sr01"));
}

TEST(DriveNodeOrder, FindDriveKnowsNodesAndLinks) {
  // The second member of each drive lists its other names; a lookup by one of those names returns
  // the drive whose deviceNode owns it.
  const std::vector<OpticalDrive> drives = {
      {"/dev/sr0", {"/dev/cdrom", "/dev/dvd"}, true, "MOVIE", ""},
      {"/dev/sr1", {"/dev/cdrom1"}, false, "", ""},
  };
  ASSERT_NE(devices::FindDrive(drives, "/dev/sr1"), nullptr);
  EXPECT_EQ(devices::FindDrive(drives, "/dev/sr1")->deviceNode, "/dev/sr1");
  ASSERT_NE(devices::FindDrive(drives, "/dev/dvd"), nullptr);
  EXPECT_EQ(devices::FindDrive(drives, "/dev/dvd")->deviceNode, "/dev/sr0");
  EXPECT_EQ(devices::FindDrive(drives, "/dev/sr2"), nullptr);
  EXPECT_EQ(devices::FindDrive(drives, ""), nullptr);
}

class DriveListerSeam : public ::testing::Test {
 protected:
  // Restores udev as the lister, so a lister that captures this test's locals never reaches a
  // later test.
  void TearDown() override { devices::SetOpticalDriveLister(nullptr); }
};

TEST_F(DriveListerSeam, AListerOfOurOwnIsSortedLikeUdevsAndAskedEachTime) {
  int asked = 0;
  devices::SetOpticalDriveLister([&] {
    ++asked;
    return std::vector<OpticalDrive>{
        {"/dev/sr10", {}, false, "", ""}, {"/dev/sr2", {}, true, "B", ""}, {"/dev/sr0", {}, true, "A", ""}};
  });
  EXPECT_THAT(Nodes(devices::ListOpticalDrives()), ElementsAre("/dev/sr0", "/dev/sr2", "/dev/sr10"));
  devices::ListOpticalDrives();
  // Two calls make two questions: the lister runs on every call, and the list is sorted each time.
  EXPECT_EQ(asked, 2);
}

TEST_F(DriveListerSeam, PuttingUdevBackListsWhatUdevLists) {
  devices::SetOpticalDriveLister([] { return std::vector<OpticalDrive>{{"/dev/fake0", {}, true, "X", ""}}; });
  devices::SetOpticalDriveLister(nullptr);
  EXPECT_EQ(Nodes(devices::ListOpticalDrives()), Nodes(devices::ListOpticalDrivesFromUdev()));
}

// Runs wherever the tests run: a machine without drives (or without a udev
// daemon) lists none; one with drives lists them sane and in order.
TEST(UdevDriveList, ListsOnlyDeviceNodesInOrderAndLabelsOnlyDiscs) {
  const std::vector<OpticalDrive> drives = devices::ListOpticalDrivesFromUdev();
  const std::vector<std::string> nodes = Nodes(drives);
  EXPECT_TRUE(std::is_sorted(nodes.begin(), nodes.end(), devices::DriveNodeLess));
  for (const OpticalDrive& drive : drives) {
    EXPECT_EQ(drive.deviceNode.rfind("/dev/", 0), 0u) << drive.deviceNode;
    if (!drive.hasMedia) {
      EXPECT_TRUE(drive.volumeLabel.empty()) << drive.deviceNode;
    }
  }
}

}  // namespace
