#pragma once

#include <functional>
#include <vector>

#include "platform/devices/optical_drive.h"

// The optical drives of the machine, in device-node order (DriveNodeLess).
// The real list comes from udev; a machine without drives (or without a
// readable udev) gives an empty list, never an error. Tests and the headless
// window put a list of their own in place of udev's.
//
// Any thread. Each call looks again: nothing is cached, so a caller decides
// when drives are scanned.

namespace devices {

using DriveLister = std::function<std::vector<OpticalDrive>()>;

// What ListOpticalDrives asks from now on; null puts udev back. The lister's
// drives are sorted like udev's.
void SetOpticalDriveLister(DriveLister lister);

// The drives now, through the lister in place.
std::vector<OpticalDrive> ListOpticalDrives();

// udev's drives (block devices marked ID_CDROM), each with its media state,
// label and mount point, whatever lister is in place.
std::vector<OpticalDrive> ListOpticalDrivesFromUdev();

}  // namespace devices
