#pragma once

#include <memory>

#include "platform/devices/drive_event_source.h"

// The real drive events: udev's monitor of block devices, on its "udev"
// netlink source, so that an event comes after udev has read the disc (its
// media flag and label are set by then). Each optical drive's event becomes
// its media state; a drive that goes away holds no disc.

namespace devices {

// Null when the monitor cannot be opened (no netlink socket in a confined
// environment, no udev library state).
std::shared_ptr<DriveEventSource> OpenUdevDriveEvents();

}  // namespace devices
