#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/devices/optical_drive.h"

// The decisions the ripper's window takes about drives, kept apart from the
// window so that they are tested on their own: whether a disc that arrived
// is the one to open, which drive the start-up scan opens, and where the
// open-source chooser starts. A disc path may be a device node, a folder or
// an ISO image; only a device node (or a link to one) names a drive.
//
// Any thread; NamesDrive and DriveOfDiscPath look at the file system, the
// rest is pure.

namespace devices {

// True when `path` names the drive whose device node is `node`: the same
// text, or both lead to the same file once links are followed ("/dev/dvd"
// and "/dev/sr0"). A folder or an image names no drive.
bool NamesDrive(const std::string& path, const std::string& node);

// The media-arrival rule: with AutoLoad on, a disc that arrived in the drive
// the disc path names is opened; anything else opens nothing.
bool ShouldLoadOnArrival(const std::string& arrivedNode, const std::string& dvdPath, bool autoLoad);

// The start-up scan: tries `load` on each drive holding a disc, in list
// order, and stops at the first that opens. Empty drives are passed over:
// opening one would only report that it holds no disc. Returns the node
// opened, empty when none.
std::string AutoLoadScan(const std::vector<OpticalDrive>& drives,
                         const std::function<bool(const std::string& node)>& load);

// Where the open-source chooser starts. With no drive it starts nowhere in
// particular; with drives, at the first one holding a disc (its mount point,
// empty when not mounted); when drives exist and none holds a disc, the
// command is refused.
struct OpenSourceStart {
  bool refuse = false;
  std::string deviceNode;   // the drive found, empty when none
  std::string startFolder;  // empty: the chooser's own default
};
OpenSourceStart ChooseOpenSourceStart(const std::vector<OpticalDrive>& drives);

// The drive that holds the disc at `discPath`: the drive the path names, or
// the drive whose disc is mounted there (the disc's root or its VIDEO_TS
// folder). Empty for a folder elsewhere, an image, or a path that is gone:
// such a disc is in no drive.
std::string DriveOfDiscPath(const std::string& discPath, const std::vector<OpticalDrive>& drives);

}  // namespace devices
