/*
 * Lists optical drives either through a replaceable lister held in a mutex-guarded global or by
 * enumerating udev's block devices. In the udev path each drive gets its mount point from one
 * reading of the mount table, and the result is sorted by node.
 */
#include "platform/devices/optical_drive_list.h"

#include <mutex>

#include "platform/devices/mount_table.h"
#include "platform/devices/udev_drive.h"

namespace devices {
namespace {

std::mutex lister_mutex;
DriveLister lister;

}  // namespace

void SetOpticalDriveLister(DriveLister replacement) {
  std::lock_guard lock(lister_mutex);
  lister = std::move(replacement);
}

std::vector<OpticalDrive> ListOpticalDrives() {
  DriveLister use;
  {
    std::lock_guard lock(lister_mutex);
    // The lister is copied under the lock and called outside it, so a slow lister never blocks
    // SetOpticalDriveLister, and a replacement during the call does not touch this one.
    use = lister;
  }
  if (!use) return ListOpticalDrivesFromUdev();
  std::vector<OpticalDrive> drives = use();
  SortDrives(drives);
  return drives;
}

std::vector<OpticalDrive> ListOpticalDrivesFromUdev() {
  std::vector<OpticalDrive> drives;
  UdevPtr context(udev_new());
  if (!context) return drives;
  UdevEnumeratePtr enumerate(udev_enumerate_new(context.get()));
  if (!enumerate) return drives;
  if (udev_enumerate_add_match_subsystem(enumerate.get(), "block") < 0) return drives;
  if (udev_enumerate_scan_devices(enumerate.get()) < 0) return drives;

  // Read once per listing and shared by all drives, so every drive is matched against the same
  // table.
  const std::vector<MountEntry> mounts = ReadMountTable();
  for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate.get()); entry;
       entry = udev_list_entry_get_next(entry)) {
    const char* path = udev_list_entry_get_name(entry);
    if (!path) continue;
    UdevDevicePtr device(udev_device_new_from_syspath(context.get(), path));
    std::optional<OpticalDrive> drive = DriveFromUdevDevice(device.get());
    if (!drive) continue;
    // The device node is placed first, ahead of its links; MountPointOf returns the first matching
    // entry of the table.
    std::vector<std::string> names = drive->links;
    names.insert(names.begin(), drive->deviceNode);
    drive->mountPoint = MountPointOf(mounts, names);
    drives.push_back(std::move(*drive));
  }
  SortDrives(drives);
  return drives;
}

}  // namespace devices
