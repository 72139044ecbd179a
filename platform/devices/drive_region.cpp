/*
 * Reads and changes a DVD drive's region through the DvdDriveIo it opened, using the DVD
 * authentication and structure requests. Open uses the caller's opener or the device node itself.
 * Read and DiscRegions invert the drive's not-playable masks into playable ones within
 * kAllRegions. SetRegion sends a mask and then reads the region back to confirm it.
 */
#include "platform/devices/drive_region.h"

#include <cerrno>
#include <system_error>

namespace devices {

std::string ErrorNumberText(int error) { return std::system_category().message(error); }

int SingleRegion(unsigned playable) {
  playable &= kAllRegions;
  // Zero bits, or more than one, gives 0: x & (x-1) clears the lowest set bit, so it is non-zero
  // only when a second bit is set.
  if (playable == 0 || (playable & (playable - 1)) != 0) return 0;
  int region = 1;
  // Counts the position of the single bit from 1: a mask of 0x04 shifts twice and gives region 3.
  while ((playable & 1u) == 0) {
    playable >>= 1;
    ++region;
  }
  return region;
}

std::unique_ptr<DriveRegion> DriveRegion::Open(const std::string& node, const DvdDriveOpener& opener,
                                               std::string& error) {
  int number = 0;
  std::unique_ptr<DvdDriveIo> io = opener ? opener(node, number) : OpenDvdDriveNode(node, number);
  if (!io) {
    // An opener that fails without setting a number is reported as EIO.
    error = "cannot open the drive " + node + ": " + ErrorNumberText(number != 0 ? number : EIO);
    return nullptr;
  }
  error.clear();
  return std::make_unique<DriveRegion>(node, std::move(io));
}

DriveRegion::DriveRegion(std::string node, std::unique_ptr<DvdDriveIo> io)
    : node_(std::move(node)), io_(std::move(io)) {}

bool DriveRegion::Read(DriveRegionState& state, std::string& error) {
  dvd_authinfo record{};
  record.type = DVD_LU_SEND_RPC_STATE;
  if (const int number = io_->Authenticate(record); number != 0) {
    error = "the drive " + node_ + " does not tell its region: " + ErrorNumberText(number);
    return false;
  }
  const dvd_lu_send_rpcstate& answer = record.lrpcs;
  state = DriveRegionState{};
  // The drive reports the regions that do not play: a mask of 0xFD gives playable 0x02, which is
  // region 2.
  state.playable = ~static_cast<unsigned>(answer.region_mask) & kAllRegions;
  state.region = SingleRegion(state.playable);
  state.userChangesLeft = answer.ucca;
  state.vendorResetsLeft = answer.vra;
  // Only the low two bits are kept, so the value always falls within RegionSetting's four cases.
  state.setting = static_cast<RegionSetting>(answer.type & 3u);
  state.enforced = answer.rpc_scheme == 1;
  error.clear();
  return true;
}

std::optional<unsigned> DriveRegion::DiscRegions() {
  dvd_struct record{};
  record.type = DVD_STRUCT_COPYRIGHT;
  record.copyright.layer_num = 0;
  if (io_->ReadStruct(record) != 0) return std::nullopt;
  const unsigned plays = ~static_cast<unsigned>(record.copyright.rmi) & kAllRegions;
  // A disc said to play nowhere tells nothing useful.
  if (plays == 0) return std::nullopt;
  return plays;
}

bool DriveRegion::SetRegion(int region, std::string& error) {
  if (region < 1 || region > kRegionCount) {
    error = "there is no region " + std::to_string(region);
    return false;
  }
  dvd_authinfo record{};
  record.type = DVD_HOST_SEND_RPC_STATE;
  // The drive is told the regions that shall not play: all but the one.
  record.hrpcs.pdrc = static_cast<__u8>(~(1u << (region - 1)) & kAllRegions);
  if (const int number = io_->Authenticate(record); number != 0) {
    error = "the drive refused the change: " + ErrorNumberText(number);
    return false;
  }
  // Some drives answer and keep their region: believe what they tell next.
  DriveRegionState now;
  std::string unused;
  // If the read-back itself fails, the drive's acceptance of the request counts as success.
  if (Read(now, unused) && now.region != region) {
    error = now.region != 0 ? "the drive kept region " + std::to_string(now.region)
                            : "the drive did not take region " + std::to_string(region);
    return false;
  }
  error.clear();
  return true;
}

}  // namespace devices
