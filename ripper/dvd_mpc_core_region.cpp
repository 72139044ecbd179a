// The navigation core's region change: the disc's drive takes another
// region in the region chooser, then the disc plays again from its start.

#include "platform/app/control_messages.h"
#include "platform/app/message_box.h"
#include "platform/devices/drive_matching.h"
#include "platform/devices/drive_region.h"
#include "ripper/dvd_event_texts.h"
#include "ripper/dvd_mpc_core.h"
#include "ripper/region_dlg.h"

bool CDvdMpcCore::ChangeDvdRegion() {
  std::string discPath;
  if (!GetDvdDrive(discPath)) return false;
  // The region lives in the drive: a folder or an image has none to change.
  const std::vector<devices::OpticalDrive> drives =
      services_.drives ? services_.drives() : devices::ListOpticalDrives();
  const std::string node = devices::DriveOfDiscPath(discPath, drives);
  if (node.empty()) return false;
  std::string error;
  std::unique_ptr<devices::DriveRegion> drive = devices::DriveRegion::Open(node, services_.openDrive, error);
  if (!drive) return false;
  devices::DriveRegionState state;
  if (!drive->Read(state, error)) return false;

  // The owner may delete the core while the chooser runs: what the chooser
  // needs is held here, not in the core.
  const std::shared_ptr<bool> alive = alive_;
  DvdMessagePort* port = services_.messages ? services_.messages : &SystemMessageBoxPort();
  CRegionDlg chooser(*drive, state, drive->DiscRegions(), [port](CRegionDlg& dialog, const std::string& text) {
    port->Show(dialog.Handle(), text, kDvdErrorCaption, app::MB_ICONWARNING);
  });
  const int answer = chooser.DoModal(host_);
  if (!*alive || answer != app::IDOK || chooser.Chosen() == 0) return false;

  // The drive plays the new region: start the disc over, as a fresh start
  // would, so the navigator asks the drive again.
  if (graph_.control && graph_.dvdControl) {
    graph_.control->Pause();
    graph_.dvdControl->SetOption(DVD_ResetOnStop, TRUE);
    graph_.control->Stop();
    graph_.dvdControl->SetOption(DVD_ResetOnStop, FALSE);
    if (SUCCEEDED(graph_.control->Run())) state_ = kStatePlaying;
    else state_ = kStateStopped;
  }
  return true;
}
