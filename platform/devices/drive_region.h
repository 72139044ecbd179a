#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/devices/dvd_drive_io.h"

// The region of a DVD drive. A drive that keeps its own region (the second
// phase of region playback control) plays only discs of that region, and
// lets its user change the region a few times; after the last change only
// the drive's maker can reset it. This reads what the drive tells (its
// region, the changes left to the user and to the vendor), the regions the
// disc in it plays in, and asks the drive to take a new region.
//
// Regions are numbered 1-8; masks carry region n in bit n-1, a set bit
// meaning the region plays. (The drive's own records set the bits of the
// regions that do NOT play; the conversion stays in here.)
//
// One object per opened drive, used by one thread at a time.

namespace devices {

inline constexpr int kRegionCount = 8;
// Every region's bit, region 1 in bit 0.
inline constexpr unsigned kAllRegions = (1u << kRegionCount) - 1;

// How firmly the drive's region is set.
enum class RegionSetting {
  kNotSet = 0,      // no region chosen yet
  kSet = 1,         // chosen; the user may change it while changes are left
  kLastChance = 2,  // the next change is the last
  kPermanent = 3,   // fixed; only the vendor can reset it
};

struct DriveRegionState {
  int region = 0;                // 1-8; 0 when the drive plays no single region
  unsigned playable = 0;         // the regions the drive plays, by bit
  int userChangesLeft = 0;
  int vendorResetsLeft = 0;
  RegionSetting setting = RegionSetting::kNotSet;
  bool enforced = false;         // the drive itself holds discs to its region
};

// The region of a mask when it holds exactly one, else 0.
int SingleRegion(unsigned playable);

class DriveRegion {
 public:
  // The drive at `node`, through `opener` (empty: the device node itself).
  // Null with the reason when it cannot be opened.
  static std::unique_ptr<DriveRegion> Open(const std::string& node, const DvdDriveOpener& opener,
                                           std::string& error);

  DriveRegion(std::string node, std::unique_ptr<DvdDriveIo> io);

  const std::string& Node() const { return node_; }

  // False with the reason when the drive does not tell its region (a drive
  // of the first phase, a CD drive, a drive that fails the request).
  bool Read(DriveRegionState& state, std::string& error);

  // The regions the disc in the drive plays in, by bit; none when the drive
  // holds no DVD or does not tell.
  std::optional<unsigned> DiscRegions();

  // Asks the drive to play `region` (1-8) from now on; this spends one of
  // the user's changes. True once the drive took it: it answered the
  // request and, where it still tells its region, tells the new one. False
  // with the reason otherwise.
  bool SetRegion(int region, std::string& error);

 private:
  std::string node_;
  std::unique_ptr<DvdDriveIo> io_;
};

// The readable text of an error number ("Input/output error").
std::string ErrorNumberText(int error);

}  // namespace devices
