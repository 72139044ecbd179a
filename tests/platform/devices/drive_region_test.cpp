// A drive's region over a fake drive that answers the region requests as
// the kernel fills them: what is read, what a new region sends, and what a
// refusing or silent drive makes of it.

#include "platform/devices/drive_region.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/platform/devices/fake_dvd_drive.h"
#include "tests/support/temp_folder.h"

namespace {

using devices::DriveRegion;
using devices::DriveRegionState;
using devices::RegionSetting;

// Tests share one FakeDvdDriveState through s, and the opener given to Open works on it. A test
// sets the drive's answers on s, then reads back what was sent, opened and closed.
class DriveRegionTest : public ::testing::Test {
 protected:
  std::unique_ptr<DriveRegion> Open() {
    std::string error;
    // On failure, Open records a non-fatal failure with the error text and returns null, so
    // callers ASSERT on the result before using it.
    auto drive = DriveRegion::Open("/dev/sr0", FakeDvdDriveOpener(s), error);
    EXPECT_TRUE(drive) << error;
    return drive;
  }
  DriveRegionState Read(DriveRegion& drive) {
    DriveRegionState state;
    std::string error;
    EXPECT_TRUE(drive.Read(state, error)) << error;
    return state;
  }

  std::shared_ptr<FakeDvdDriveState> s = std::make_shared<FakeDvdDriveState>();
};

TEST_F(DriveRegionTest, TheDrivesStateIsReadFromItsRecord) {
  struct Case {
    int setting;
    int vendor;
    int user;
    unsigned char mask;  // the regions NOT played, as the drive tells
    unsigned char scheme;
    int region;
    unsigned playable;
    RegionSetting expectedSetting;
  };
  // The drive's mask lists the regions it will not play, so playable is its complement: 0xFD gives
  // 0x02, region 2. A region is named only when exactly one bit is playable; 0xF6 gives 0x09, two
  // regions, so region is 0. Setting codes 0 to 3 give kNotSet, kSet, kLastChance and kPermanent.
  const Case cases[] = {
      {1, 4, 4, 0xFD, 1, 2, 0x02, RegionSetting::kSet},
      {1, 3, 5, 0xFE, 1, 1, 0x01, RegionSetting::kSet},
      {2, 4, 1, 0x7F, 1, 8, 0x80, RegionSetting::kLastChance},
      {3, 2, 0, 0xDF, 1, 6, 0x20, RegionSetting::kPermanent},
      {0, 4, 5, 0xFF, 1, 0, 0x00, RegionSetting::kNotSet},
      // A drive that leaves regions to the player plays them all.
      {0, 0, 0, 0x00, 0, 0, 0xFF, RegionSetting::kNotSet},
      {1, 4, 4, 0xF6, 1, 0, 0x09, RegionSetting::kSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << int(c.mask));
    s->setting = c.setting;
    s->vendorResets = c.vendor;
    s->userChanges = c.user;
    s->regionMask = c.mask;
    s->rpcScheme = c.scheme;
    auto drive = Open();
    ASSERT_TRUE(drive);
    const DriveRegionState state = Read(*drive);
    EXPECT_EQ(state.region, c.region);
    EXPECT_EQ(state.playable, c.playable);
    EXPECT_EQ(state.userChangesLeft, c.user);
    EXPECT_EQ(state.vendorResetsLeft, c.vendor);
    EXPECT_EQ(state.setting, c.expectedSetting);
    EXPECT_EQ(state.enforced, c.scheme == 1);
  }
  // Each Open goes through the opener with the path it was given. The drive received no request it
  // does not recognise, and the open count is back to zero because each DriveRegion closes its
  // node when destroyed.
  EXPECT_EQ(s->opened.front(), "/dev/sr0");
  EXPECT_TRUE(s->unknownRequests.empty());
  EXPECT_EQ(s->open, 0) << "each drive closed with its object";
}

TEST_F(DriveRegionTest, ANewRegionIsSentAsTheMaskOfTheRegionsNotToPlayAndSpendsAChange) {
  struct Case {
    int region;
    unsigned sent;
  };
  // Region r is sent as the complement of bit r-1: region 1 is 0xFE, region 8 is 0x7F.
  const Case cases[] = {{1, 0xFE}, {2, 0xFD}, {5, 0xEF}, {8, 0x7F}};
  // Starting at 5 changes and spending four leaves one, which the drive then reports as
  // kLastChance.
  s->userChanges = 5;
  auto drive = Open();
  ASSERT_TRUE(drive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    s->sent.clear();
    const int before = Read(*drive).userChangesLeft;
    std::string error;
    EXPECT_TRUE(drive->SetRegion(c.region, error)) << error;
    EXPECT_EQ(s->sent, std::vector<unsigned>{c.sent});
    const DriveRegionState after = Read(*drive);
    EXPECT_EQ(after.region, c.region);
    EXPECT_EQ(after.userChangesLeft, before - 1);
  }
  EXPECT_EQ(Read(*drive).setting, RegionSetting::kLastChance);
}

TEST_F(DriveRegionTest, ARegionOutsideOneToEightIsNeverSent) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  // Each value outside 1 to 8 is rejected with an error text before anything is sent, so the
  // drive's change count stays at 4.
  for (int region : {0, 9, -1, 256}) {
    std::string error;
    EXPECT_FALSE(drive->SetRegion(region, error)) << region;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(s->sent.empty());
  EXPECT_EQ(s->userChanges, 4);
}

TEST_F(DriveRegionTest, ADriveThatRefusesOrKeepsItsRegionIsNoSuccess) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  std::string error;
  // A send that fails with EIO is reported as refused, and the error includes the text for that
  // error number.
  s->setError = EIO;
  EXPECT_FALSE(drive->SetRegion(1, error));
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
  EXPECT_NE(error.find(devices::ErrorNumberText(EIO)), std::string::npos) << error;

  s->setError = 0;
  // The drive accepts the request but keeps region 2. SetRegion reads the region back after
  // sending and reports "kept region 2", and both attempts were sent.
  s->keepsRegion = true;
  EXPECT_FALSE(drive->SetRegion(1, error)) << "the drive answered but plays region 2 still";
  EXPECT_NE(error.find("kept region 2"), std::string::npos) << error;
  EXPECT_EQ(s->sent.size(), 2u);

  // A drive with no change left refuses by itself.
  s->keepsRegion = false;
  // With no changes left the drive refuses the send, and its mask stays at 0xFD, region 2.
  s->userChanges = 0;
  EXPECT_FALSE(drive->SetRegion(1, error));
  EXPECT_EQ(s->regionMask, 0xFD);
}

TEST_F(DriveRegionTest, ADriveThatDoesNotTellItsRegionIsReportedWithTheReason) {
  auto drive = Open();
  ASSERT_TRUE(drive);
  // A read that fails with ENOSYS is reported with the node path and the error number's text.
  s->readError = ENOSYS;
  DriveRegionState state;
  std::string error;
  EXPECT_FALSE(drive->Read(state, error));
  EXPECT_NE(error.find("/dev/sr0"), std::string::npos) << error;
  EXPECT_NE(error.find(devices::ErrorNumberText(ENOSYS)), std::string::npos) << error;
  // Once it took a region and tells nothing after, its answer is believed.
  EXPECT_TRUE(drive->SetRegion(1, error)) << error;
}

TEST_F(DriveRegionTest, TheDiscsRegionsComeFromItsCopyrightRecord) {
  struct Case {
    std::optional<unsigned char> rmi;  // the regions the disc does NOT play; none: no disc
    std::optional<unsigned> plays;
  };
  // Like the drive's mask, the disc's record lists the regions it does not play: 0xFE plays region
  // 1 and 0x00 plays all. A record that excludes every region (0xFF) and no disc at all both give
  // no value.
  const Case cases[] = {
      {0xFE, 0x01}, {0xF6, 0x09}, {0x00, 0xFF}, {0x7F, 0x80}, {0xFF, std::nullopt}, {std::nullopt, std::nullopt},
  };
  auto drive = Open();
  ASSERT_TRUE(drive);
  for (const Case& c : cases) {
    s->discRmi = c.rmi;
    EXPECT_EQ(drive->DiscRegions(), c.plays) << (c.rmi ? int(*c.rmi) : -1);
  }
  EXPECT_TRUE(s->unknownRequests.empty());
}

TEST_F(DriveRegionTest, ADriveThatCannotBeOpenedIsNamedWithTheReason) {
  // When opening fails with EACCES, no DriveRegion is made, and the error names the requested path
  // and the error number's text.
  s->openError = EACCES;
  std::string error;
  EXPECT_FALSE(DriveRegion::Open("/dev/sr1", FakeDvdDriveOpener(s), error));
  EXPECT_NE(error.find("/dev/sr1"), std::string::npos) << error;
  EXPECT_NE(error.find(devices::ErrorNumberText(EACCES)), std::string::npos) << error;
}

// The device opener asks only block devices: a file or a missing node is
// refused before any request is made.
TEST(DvdDriveNode, OnlyABlockDeviceIsOpened) {
  TempFolder folder;
  const std::string file = folder.Write("sr0", "not a drive");
  int error = 0;
  // A regular file is refused with ENOTBLK; a missing path and empty text both give ENOENT.
  EXPECT_FALSE(devices::OpenDvdDriveNode(file, error));
  EXPECT_EQ(error, ENOTBLK);
  EXPECT_FALSE(devices::OpenDvdDriveNode(folder.File("missing"), error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(devices::OpenDvdDriveNode("", error));
  EXPECT_EQ(error, ENOENT);
}

TEST(SingleRegion, NamesTheOnlyRegionOfAMask) {
  // A one-bit mask maps to its region number, bit 0 to 1 and bit 7 to 8. No bit, two bits, or a
  // bit beyond the eighth give 0.
  EXPECT_EQ(devices::SingleRegion(0x01), 1);
  EXPECT_EQ(devices::SingleRegion(0x80), 8);
  EXPECT_EQ(devices::SingleRegion(0x00), 0);
  EXPECT_EQ(devices::SingleRegion(0x03), 0);
  EXPECT_EQ(devices::SingleRegion(0x100), 0) << "no ninth region";
}

}  // namespace
