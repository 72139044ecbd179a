#include "platform/devices/drive_matching.h"

#include <filesystem>
#include <system_error>

namespace devices {

bool NamesDrive(const std::string& path, const std::string& node) {
  if (path.empty() || node.empty()) return false;
  if (path == node) return true;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) return false;
  const std::filesystem::path drive = std::filesystem::canonical(node, error);
  if (error) return false;
  return target == drive;
}

bool ShouldLoadOnArrival(const std::string& arrivedNode, const std::string& dvdPath, bool autoLoad) {
  return autoLoad && NamesDrive(dvdPath, arrivedNode);
}

std::string AutoLoadScan(const std::vector<OpticalDrive>& drives,
                         const std::function<bool(const std::string& node)>& load) {
  if (!load) return {};
  for (const OpticalDrive& drive : drives) {
    if (!drive.hasMedia) continue;
    if (load(drive.deviceNode)) return drive.deviceNode;
  }
  return {};
}

OpenSourceStart ChooseOpenSourceStart(const std::vector<OpticalDrive>& drives) {
  OpenSourceStart start;
  if (drives.empty()) return start;
  for (const OpticalDrive& drive : drives) {
    if (!drive.hasMedia) continue;
    start.deviceNode = drive.deviceNode;
    start.startFolder = drive.mountPoint;
    return start;
  }
  start.refuse = true;
  return start;
}

}  // namespace devices
