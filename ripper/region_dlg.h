#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/devices/drive_region.h"
#include "ripper/skinned_small_dialog.h"
#include "skin/sk_combo_box.h"
#include "skin/sk_static.h"

// The drive's region chooser, run when a disc will not play for its region:
// it shows the drive, the drive's region, the changes left to the user and
// to the drive's vendor and the regions the disc plays in; the user picks a
// new region (1-8), warned that a drive allows only a few changes. OK asks
// the drive to take the region: once it has, the dialog ends with OK; when
// the drive refuses, the message tells why, the drive's state is read again
// and the dialog stays open. OK on the drive's own region spends no change
// and ends as Cancel; with no change left the picker is hidden and only
// Cancel is offered.
//
// It wears the small choosers' look (CSkinnedSmallDialog); its buttons'
// captions turn blue under the mouse. Modal, UI thread; made by the
// command that runs it. Construct it after the skin record is filled.

class CRegionDlg : public CSkinnedSmallDialog {
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 240;
  static constexpr int kHeadingId = 1151;
  static constexpr int kDriveLabelId = 1401;
  static constexpr int kDriveId = 1402;
  static constexpr int kRegionLabelId = 1403;
  static constexpr int kRegionId = 1404;
  static constexpr int kChangesLabelId = 1405;
  static constexpr int kChangesId = 1406;
  static constexpr int kVendorLabelId = 1407;
  static constexpr int kVendorId = 1408;
  static constexpr int kDiscLabelId = 1409;
  static constexpr int kDiscId = 1410;
  static constexpr int kNewRegionLabelId = 1411;
  static constexpr int kNewRegionId = 1412;
  static constexpr int kWarningId = 1413;

  // Tells the user why the drive refused; the skinned message box unless
  // replaced.
  using Message = std::function<void(CRegionDlg&, const std::string&)>;

  // `discRegions`: the regions the disc plays in, by bit (none: unknown).
  CRegionDlg(devices::DriveRegion& drive, const devices::DriveRegionState& state,
             std::optional<unsigned> discRegions, Message message = {});

  // The region the drive took; 0 unless OK ended the dialog.
  int Chosen() const { return chosen_; }

  skin::SkComboBox& NewRegion() { return new_region_; }
  // The text a static of this dialog shows.
  std::string ItemText(int id) const;

  // "1", "1, 4", "every region", "none".
  static std::string RegionsText(unsigned regions);
  // The region offered first: the disc's first region the drive does not
  // play yet, else the drive's region, else 1.
  static int FirstOffer(const devices::DriveRegionState& state, std::optional<unsigned> discRegions);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The region list leaves Escape to the dialog while it is not dropped,
  // so Escape closes the chooser wherever the focus is.
  class RegionList : public skin::SkComboBox {
   public:
    bool PreTranslateMessage(const win::PostedMessage& message) override;
  };

  // Writes the state into the statics and enables what it allows.
  void ShowState();

  devices::DriveRegion& drive_;
  devices::DriveRegionState state_;
  std::optional<unsigned> disc_regions_;
  Message message_;
  int chosen_ = 0;

  skin::SkStatic heading_;
  skin::SkStatic labels_[6];
  skin::SkStatic drive_text_;
  skin::SkStatic region_text_;
  skin::SkStatic changes_text_;
  skin::SkStatic vendor_text_;
  skin::SkStatic disc_text_;
  skin::SkStatic warning_;
  RegionList new_region_;
};
