/*
 * Matches disc paths against drive lists for the window's drive decisions. NamesDrive compares the
 * texts and then the canonical paths; ShouldLoadOnArrival and DriveOfDiscPath build on it.
 * AutoLoadScan and ChooseOpenSourceStart walk the list in order and take the first drive with
 * media. DriveOfDiscPath tries nodes and their links before mount points.
 */
#include "platform/devices/drive_matching.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace devices {

bool NamesDrive(const std::string& path, const std::string& node) {
  if (path.empty() || node.empty()) return false;
  // Identical text matches without touching the file system, so a node that does not exist still
  // matches itself.
  if (path == node) return true;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  // A path that cannot be resolved, such as one that is gone, names no drive.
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

namespace {

// The folder a disc path is read from: a VIDEO_TS folder stands for the
// disc's root, as the player treats it.
std::filesystem::path DiscRoot(const std::string& path, std::error_code& error) {
  std::filesystem::path root = std::filesystem::canonical(path, error);
  if (error) return {};
  std::string name = root.filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  // The name is compared in upper case, so "/media/disc/video_ts" resolves to "/media/disc", the
  // folder then compared with mount points.
  if (name == "VIDEO_TS") root = root.parent_path();
  return root;
}

}  // namespace

std::string DriveOfDiscPath(const std::string& discPath, const std::vector<OpticalDrive>& drives) {
  if (discPath.empty()) return {};
  for (const OpticalDrive& drive : drives) {
    if (NamesDrive(discPath, drive.deviceNode)) return drive.deviceNode;
    for (const std::string& link : drive.links)
      if (NamesDrive(discPath, link)) return drive.deviceNode;
  }
  std::error_code error;
  // Only a folder can be a mounted disc; a missing path or an image file stops here.
  if (!std::filesystem::is_directory(discPath, error)) return {};
  const std::filesystem::path root = DiscRoot(discPath, error);
  if (error) return {};
  for (const OpticalDrive& drive : drives) {
    if (drive.mountPoint.empty()) continue;
    // Each mount point is resolved so that a link or a differently written path still compares
    // equal. The error code is reset by each successful call, so one missing mount point does not
    // stop the loop.
    const std::filesystem::path mounted = std::filesystem::canonical(drive.mountPoint, error);
    if (!error && mounted == root) return drive.deviceNode;
  }
  return {};
}

}  // namespace devices
