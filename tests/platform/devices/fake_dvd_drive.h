#pragma once

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/dvd_drive_io.h"

// A DVD drive that keeps its own region, answering the region requests as
// the kernel's driver fills and reads the records: its state (how firmly the
// region is set, the vendor's and the user's changes left, the mask of the
// regions it does NOT play), the copyright record of the disc in it, and a
// new region spending one of the user's changes. Every drive the opener
// makes shares one state, which the test sets and reads. No real drive is
// ever reached.

struct FakeDvdDriveState {
  int setting = 1;                          // region set
  int vendorResets = 4;
  int userChanges = 4;
  unsigned char regionMask = 0xFD;          // plays region 2 only
  unsigned char rpcScheme = 1;              // keeps its own region
  std::optional<unsigned char> discRmi = 0xFE;  // the disc plays region 1; none: no disc

  int openError = 0;      // the drive cannot be opened
  int readError = 0;      // the drive does not tell its state
  int setError = 0;       // the drive refuses a new region
  bool keepsRegion = false;  // answers a new region and keeps its own

  std::vector<std::string> opened;   // the nodes opened
  std::vector<unsigned> sent;        // each new region asked for: the mask of regions not to play
  std::vector<int> unknownRequests;  // records of a type the drive does not know
  int open = 0;                      // drives opened and not yet closed
};

class FakeDvdDrive final : public devices::DvdDriveIo {
 public:
  explicit FakeDvdDrive(std::shared_ptr<FakeDvdDriveState> s) : s_(std::move(s)) { ++s_->open; }
  ~FakeDvdDrive() override { --s_->open; }

  int ReadStruct(dvd_struct& record) override {
    if (record.type != DVD_STRUCT_COPYRIGHT || record.copyright.layer_num != 0) {
      s_->unknownRequests.push_back(record.type);
      return EINVAL;
    }
    if (!s_->discRmi) return EIO;  // no disc
    record.copyright.cpst = 1;
    record.copyright.rmi = *s_->discRmi;
    return 0;
  }

  int Authenticate(dvd_authinfo& record) override {
    switch (record.type) {
      case DVD_LU_SEND_RPC_STATE:
        if (s_->readError != 0) return s_->readError;
        record.lrpcs.type = static_cast<__u8>(s_->setting);
        record.lrpcs.vra = static_cast<__u8>(s_->vendorResets);
        record.lrpcs.ucca = static_cast<__u8>(s_->userChanges);
        record.lrpcs.region_mask = s_->regionMask;
        record.lrpcs.rpc_scheme = s_->rpcScheme;
        return 0;
      case DVD_HOST_SEND_RPC_STATE:
        s_->sent.push_back(record.hrpcs.pdrc);
        if (s_->setError != 0) return s_->setError;
        if (s_->userChanges <= 0) return EIO;
        if (s_->keepsRegion) return 0;
        s_->regionMask = record.hrpcs.pdrc;
        --s_->userChanges;
        s_->setting = s_->userChanges == 0 ? 3 : s_->userChanges == 1 ? 2 : 1;
        return 0;
      default:
        s_->unknownRequests.push_back(record.type);
        return EINVAL;
    }
  }

 private:
  std::shared_ptr<FakeDvdDriveState> s_;
};

inline devices::DvdDriveOpener FakeDvdDriveOpener(std::shared_ptr<FakeDvdDriveState> s) {
  return [s](const std::string& node, int& error) -> std::unique_ptr<devices::DvdDriveIo> {
    s->opened.push_back(node);
    error = s->openError;
    if (error != 0) return nullptr;
    return std::make_unique<FakeDvdDrive>(s);
  };
}
