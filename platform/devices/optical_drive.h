#pragma once

#include <string>
#include <vector>

// One optical drive as the system sees it at one moment. Where the programs
// once named a drive by its letter, this system names it by its device node
// ("/dev/sr0"); the node's other names (udev's links such as "/dev/dvd")
// name the same drive.

namespace devices {

struct OpticalDrive {
  std::string deviceNode;            // "/dev/sr0"
  std::vector<std::string> links;    // other names of the node, may be empty
  bool hasMedia = false;             // a disc is in the drive
  std::string volumeLabel;           // the disc's file-system label, empty when none or unknown
  std::string mountPoint;            // where the disc is mounted, empty when it is not
};

// Orders drives by device node with runs of digits compared as numbers, so
// that sr2 comes before sr10: the order the drive list and the start-up scan
// go by.
bool DriveNodeLess(const std::string& a, const std::string& b);
void SortDrives(std::vector<OpticalDrive>& drives);

// The first drive of `drives` named `node` (its device node or one of its
// links); null when none.
const OpticalDrive* FindDrive(const std::vector<OpticalDrive>& drives, const std::string& node);

}  // namespace devices
