/*
 * Wraps a udev monitor on the "udev" netlink source, filtered to block disks, as a
 * DriveEventSource. Its socket is the descriptor the watcher polls. ReadChanges turns each pending
 * optical-drive event into a media state, and Snapshot takes the states from a full udev listing.
 * OpenUdevDriveEvents hands out a source only when Open succeeded.
 */
#include "platform/devices/udev_drive_events.h"

#include <cstring>

#include "platform/devices/optical_drive_list.h"
#include "platform/devices/udev_drive.h"

namespace devices {
namespace {

// udev's monitor, filtered to whole block devices.
class UdevDriveEvents : public DriveEventSource {
 public:
  bool Open() {
    context_.reset(udev_new());
    if (!context_) return false;
    monitor_.reset(udev_monitor_new_from_netlink(context_.get(), "udev"));
    if (!monitor_) return false;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "block", "disk") < 0) return false;
    if (udev_monitor_enable_receiving(monitor_.get()) < 0) return false;
    // Open fails unless the monitor yields a usable descriptor, so every source handed out has a
    // non-negative Descriptor.
    return udev_monitor_get_fd(monitor_.get()) >= 0;
  }

  int Descriptor() const override { return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1; }

  std::vector<DriveMediaState> Snapshot() override {
    std::vector<DriveMediaState> states;
    for (const OpticalDrive& drive : ListOpticalDrivesFromUdev()) {
      states.push_back(DriveMediaState{drive.deviceNode, drive.hasMedia});
    }
    return states;
  }

  std::vector<DriveMediaState> ReadChanges() override {
    std::vector<DriveMediaState> changes;
    // The monitor's socket does not block: receive returns null when empty.
    while (UdevDevicePtr device{udev_monitor_receive_device(monitor_.get())}) {
      const char* action = udev_device_get_action(device.get());
      const std::optional<OpticalDrive> drive = DriveFromUdevDevice(device.get());
      // Events for disks that are not optical drives are dropped.
      if (!drive) continue;
      // A removed drive reports no disc, whatever its last properties said, so the tracker sees a
      // removal.
      const bool gone = action && std::strcmp(action, "remove") == 0;
      changes.push_back(DriveMediaState{drive->deviceNode, !gone && drive->hasMedia});
    }
    return changes;
  }

 private:
  UdevPtr context_;
  UdevMonitorPtr monitor_;
};

}  // namespace

std::shared_ptr<DriveEventSource> OpenUdevDriveEvents() {
  auto source = std::make_shared<UdevDriveEvents>();
  if (!source->Open()) return nullptr;
  return source;
}

}  // namespace devices
