#include "platform/devices/dvd_drive_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace devices {
namespace {

class DvdDriveNode final : public DvdDriveIo {
 public:
  explicit DvdDriveNode(int fd) : fd_(fd) {}
  ~DvdDriveNode() override { close(fd_); }
  DvdDriveNode(const DvdDriveNode&) = delete;
  DvdDriveNode& operator=(const DvdDriveNode&) = delete;

  int ReadStruct(dvd_struct& record) override { return Request(DVD_READ_STRUCT, &record); }
  int Authenticate(dvd_authinfo& record) override { return Request(DVD_AUTH, &record); }

 private:
  int Request(unsigned long request, void* record) {
    int result;
    do {
      result = ioctl(fd_, request, record);
    } while (result < 0 && errno == EINTR);
    if (result >= 0) return 0;
    return errno != 0 ? errno : EIO;
  }

  int fd_;
};

}  // namespace

std::unique_ptr<DvdDriveIo> OpenDvdDriveNode(const std::string& node, int& error) {
  error = 0;
  if (node.empty()) {
    error = ENOENT;
    return nullptr;
  }
  // Without O_NONBLOCK an empty drive refuses to open, and a tray would be
  // closed by the open.
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno != 0 ? errno : EIO;
    return nullptr;
  }
  // Only a drive is asked: the requests mean something else to other files.
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISBLK(status.st_mode)) {
    close(fd);
    error = ENOTBLK;
    return nullptr;
  }
  return std::make_unique<DvdDriveNode>(fd);
}

}  // namespace devices
