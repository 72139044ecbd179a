#include "platform/outside/tolmire/dvd_region_check.h"

#include <memory>
#include <optional>

#include "platform/devices/drive_matching.h"

namespace tolmire {

using devices::kAllRegions;

bool DriveRefusesDisc(const devices::DriveRegionState& state, unsigned discRegions) {
  discRegions &= kAllRegions;
  const unsigned drive = state.playable & kAllRegions;
  // A drive with no region yet takes the first disc's, and one that leaves
  // regions to the player holds nothing back; neither refuses.
  if (!state.enforced || state.setting == devices::RegionSetting::kNotSet || drive == 0) return false;
  if (discRegions == 0) return false;
  return (drive & discRegions) == 0;
}

DvdRegionCheck DvdRegionCheck::ForDisc(const std::string& discPath, unsigned discRegions,
                                       const devices::DriveAccess& drives) {
  DvdRegionCheck check;
  check.node_ = devices::DriveOfDiscPath(discPath, drives.Drives());
  check.discRegions_ = discRegions & kAllRegions;
  check.open_ = drives.open;
  return check;
}

bool DvdRegionCheck::Allows() const {
  if (node_.empty()) return true;
  std::string error;
  std::unique_ptr<devices::DriveRegion> drive = devices::DriveRegion::Open(node_, open_, error);
  if (!drive) return true;
  devices::DriveRegionState state;
  if (!drive->Read(state, error)) return true;
  unsigned disc = discRegions_;
  // A video manager that bars every region is no answer: the disc's
  // copyright record, where the drive tells it, is.
  if (disc == 0) disc = drive->DiscRegions().value_or(0);
  return !DriveRefusesDisc(state, disc);
}

}  // namespace tolmire
