/*
 * Tests that DecodeUdevText undoes udev's \xHH escapes, and that DriveFromUdevDevice turns down a
 * null device and every non-optical block device this machine has.
 */
#include "platform/devices/udev_drive.h"

#include <gtest/gtest.h>

namespace {

TEST(UdevText, EscapedBytesComeBackAndTheRestStays) {
  struct Case {
    const char* encoded;
    const char* text;
  };
  // Only a backslash, an x and two hex digits decode. A short escape, a non-hex escape and a
  // doubled backslash are kept byte for byte.
  const Case cases[] = {
      {"MY\\x20MOVIE", "MY MOVIE"},
      {"A\\x2fB", "A/B"},
      {"caf\\xc3\\xa9", "caf\xc3\xa9"},
      {"back\\\\slash", "back\\\\slash"},
      {"short\\x2", "short\\x2"},
      {"bad\\xzz", "bad\\xzz"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(devices::DecodeUdevText(c.encoded), c.text) << c.encoded;
}

TEST(UdevDrive, NoDeviceAndOtherBlockDevicesAreNoDrives) {
  EXPECT_FALSE(devices::DriveFromUdevDevice(nullptr).has_value());
  // Whatever other block devices this machine has (loop devices, disks and
  // their partitions) are not optical drives.
  devices::UdevPtr context(udev_new());
  ASSERT_TRUE(context);
  devices::UdevEnumeratePtr enumerate(udev_enumerate_new(context.get()));
  ASSERT_TRUE(enumerate);
  udev_enumerate_add_match_subsystem(enumerate.get(), "block");
  udev_enumerate_scan_devices(enumerate.get());
  int looked = 0;
  for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate.get()); entry;
       entry = udev_list_entry_get_next(entry)) {
    const std::string name = udev_list_entry_get_name(entry);
    // The system name is the last part of the sysfs path; names starting with sr are skipped as
    // optical drives.
    const std::string sysname = name.substr(name.rfind('/') + 1);
    if (sysname.rfind("sr", 0) == 0) continue;  // a real optical drive
    devices::UdevDevicePtr device(udev_device_new_from_syspath(context.get(), name.c_str()));
    EXPECT_FALSE(devices::DriveFromUdevDevice(device.get()).has_value()) << name;
    ++looked;
  }
  // A machine whose only block devices are optical drives leaves nothing to check, so the test is
  // skipped rather than passed.
  if (looked == 0) GTEST_SKIP() << "no block device to look at";
}

}  // namespace
