#pragma once

#include <vector>

#include "platform/devices/dvd_drive_io.h"
#include "platform/devices/optical_drive_list.h"

// How code that asks a DVD drive about regions reaches the drives: the list
// it looks for the disc's drive in, and the opener of a drive's device
// node. Empty members stand for the machine's own (ListOpticalDrives, the
// device node itself); tests put fake drives in both, so that no test
// reaches a real drive.
//
// A value; any thread, as its members allow.

namespace devices {

struct DriveAccess {
  DriveLister list;
  DvdDriveOpener open;

  std::vector<OpticalDrive> Drives() const { return list ? list() : ListOpticalDrives(); }
};

}  // namespace devices
