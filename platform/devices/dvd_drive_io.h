#pragma once

#include <linux/cdrom.h>

#include <functional>
#include <memory>
#include <string>

// The two DVD requests a drive answers about regions, as the kernel's CD-ROM
// driver offers them: DVD_READ_STRUCT (the disc's copyright record, which
// names the regions the disc plays in) and DVD_AUTH (the drive's region
// state, DVD_LU_SEND_RPC_STATE, and the setting of a new region,
// DVD_HOST_SEND_RPC_STATE). The records are the kernel's own, filled and
// read exactly as the ioctls do.
//
// A program opens the drive's device node; tests put a fake drive in its
// place with an opener of their own, so no test ever reaches a real drive.
// One object serves one caller at a time; any thread.

namespace devices {

class DvdDriveIo {
 public:
  virtual ~DvdDriveIo() = default;
  // 0 when the drive answered, else the error number (EIO, ENOSYS, ...).
  virtual int ReadStruct(dvd_struct& record) = 0;
  virtual int Authenticate(dvd_authinfo& record) = 0;
};

// Opens the drive at `node`; null with the error number set when it cannot
// be opened.
using DvdDriveOpener = std::function<std::unique_ptr<DvdDriveIo>(const std::string& node, int& error)>;

// The device node itself, opened without waiting for a disc; anything but a
// block device is refused (ENOTBLK).
std::unique_ptr<DvdDriveIo> OpenDvdDriveNode(const std::string& node, int& error);

}  // namespace devices
