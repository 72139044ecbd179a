#pragma once

#include <libudev.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/devices/optical_drive.h"

// The libudev objects the drive list and the media watcher use, owned
// through unique_ptr, and the reading of one udev block device as an optical
// drive. Only this folder includes libudev.

namespace devices {

struct UdevDeleter {
  void operator()(udev* p) const { udev_unref(p); }
  void operator()(udev_device* p) const { udev_device_unref(p); }
  void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
  void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevDeleter>;
using UdevMonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;

// The drive a block device is, or none when it is no optical drive (no
// whole disk, or neither marked ID_CDROM by udev nor of the SCSI CD-ROM
// major). Media: udev's ID_CDROM_MEDIA or a file system on the disc; where
// udev has no record of the device (no udev daemon), the drive is asked
// directly. The mount point is left empty.
std::optional<OpticalDrive> DriveFromUdevDevice(udev_device* device);

// udev's encoded property text (ID_FS_LABEL_ENC) as it was on the disc: each
// \xNN is the byte NN; anything else stays as it is.
std::string DecodeUdevText(const std::string& encoded);

}  // namespace devices
