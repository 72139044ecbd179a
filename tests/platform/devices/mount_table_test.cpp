/*
 * Checks how ParseMountTable reads mount-table text, how MountPointOf looks a mount up by device
 * name, and that ReadMountTable gets the running process's table.
 */
#include "platform/devices/mount_table.h"

#include <gtest/gtest.h>

namespace {

TEST(MountTable, FieldsAreUnescapedAndBrokenLinesSkipped) {
  // The broken line and the empty line are dropped, so six lines give four entries; \040, \011 and
  // \134 are three-digit octal escapes that come back as a space, a tab and a backslash.
  const std::string text =
      "proc /proc proc rw,nosuid 0 0\n"
      "/dev/sr0 /media/user/MY\\040MOVIE\\011TAB udf ro 0 0\n"
      "broken-line\n"
      "\n"
      "/dev/sr1 /media/back\\134slash iso9660 ro 0 0\n"
      "/dev/sr2 /media/odd\\9x iso9660 ro 0 0\n";
  const std::vector<devices::MountEntry> table = devices::ParseMountTable(text);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].source, "proc");
  EXPECT_EQ(table[1].source, "/dev/sr0");
  EXPECT_EQ(table[1].mountPoint, "/media/user/MY MOVIE\tTAB");
  EXPECT_EQ(table[2].mountPoint, "/media/back\\slash");
  // Not an octal escape: kept as written.
  EXPECT_EQ(table[3].mountPoint, "/media/odd\\9x");
}

TEST(MountTable, AMountIsFoundByAnyNameOfTheDevice) {
  const std::vector<devices::MountEntry> table = devices::ParseMountTable(
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/dvd /media/disc udf ro 0 0\n");
  // The entry names /dev/dvd, so the second of the two names finds it; no names, or no matching
  // name, give an empty string.
  EXPECT_EQ(devices::MountPointOf(table, {"/dev/sr0", "/dev/dvd"}), "/media/disc");
  EXPECT_EQ(devices::MountPointOf(table, {"/dev/sr1"}), "");
  EXPECT_EQ(devices::MountPointOf(table, {}), "");
}

TEST(MountTable, TheProcessTableHasTheRoot) {
  const std::vector<devices::MountEntry> table = devices::ReadMountTable();
  bool root = false;
  for (const devices::MountEntry& entry : table) root = root || entry.mountPoint == "/";
  EXPECT_TRUE(root);
}

}  // namespace
