#pragma once

#include <string>

#include "platform/devices/drive_access.h"
#include "platform/devices/drive_region.h"

namespace tolmire {

// Whether the DVD drive a disc plays from lets it play. A drive that keeps
// its own region (the second phase of region playback control) and has one
// set plays only discs that allow one of its regions: those the disc's
// video manager allows in the region mask of its category, or, where that
// mask bars every region and so tells nothing, those of the disc's
// copyright record as the drive reads it.
//
// The drive is found once, when the graph is built: the disc path names its
// device node (or a link to it), or the folder its disc is mounted at. Its
// region is read at every start of playback, as a change of region in
// between must count. A disc in no drive (a folder elsewhere, an image), a
// drive that cannot be opened or does not tell its region, one with no
// region set yet, or one that does not hold discs to its region: nothing
// is refused, and the disc plays as it would anywhere.
//
// Built and asked on the thread that starts playback; a value.
class DvdRegionCheck {
 public:
  // No drive: every disc plays.
  DvdRegionCheck() = default;
  // `discRegions`: the regions the disc's video manager allows, by bit
  // (bit n-1: region n).
  static DvdRegionCheck ForDisc(const std::string& discPath, unsigned discRegions, const devices::DriveAccess& drives);

  // The disc's drive; empty when the disc is in none.
  const std::string& DriveNode() const { return node_; }

  // False when the drive holds the disc to a region the disc does not play
  // in. Opens the drive for the question and closes it again.
  bool Allows() const;

 private:
  std::string node_;
  unsigned discRegions_ = 0;
  devices::DvdDriveOpener open_;
};

// The rule on its own: a drive that keeps its region and has one set, whose
// regions (`state.playable`) share none with the disc's (`discRegions`), by
// bit. A disc whose regions are 0 tells nothing and is not refused.
bool DriveRefusesDisc(const devices::DriveRegionState& state, unsigned discRegions);

}  // namespace tolmire
