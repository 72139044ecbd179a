/*
 * Reads one udev block device as an optical drive. The device must be a whole disk with a node and
 * be marked ID_CDROM or carry the SCSI CD-ROM major. Its links, decoded label and media flag are
 * then filled in. The flag comes from udev's properties once udev has initialized the device, and
 * otherwise from asking the drive with CDROM_DRIVE_STATUS.
 */
#include "platform/devices/udev_drive.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace devices {
namespace {

// Compared with the major of the device number, so such a drive counts even when udev set no
// ID_CDROM.
constexpr unsigned kScsiCdromMajor = 11;

std::string Property(udev_device* device, const char* name) {
  const char* value = udev_device_get_property_value(device, name);
  return value ? value : "";
}

// Without udev's record nothing says whether a disc is in: ask the drive.
// A node we may not open counts as empty.
bool DriveReportsDisc(const std::string& node) {
  // O_NONBLOCK lets the open succeed with no disc in the drive; any failed open counts as no disc.
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  close(fd);
  return status == CDS_DISC_OK;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodeUdevText(const std::string& encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    // Needs \x and two more characters, and both must be hex, e.g. \x20 becomes the byte 2*16+0 =
    // 32; otherwise the backslash is copied as it stands.
    if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
      const int high = HexValue(encoded[i + 2]);
      const int low = HexValue(encoded[i + 3]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 3;
        continue;
      }
    }
    out += encoded[i];
  }
  return out;
}

std::optional<OpticalDrive> DriveFromUdevDevice(udev_device* device) {
  if (!device) return std::nullopt;
  const char* type = udev_device_get_devtype(device);
  if (!type || std::strcmp(type, "disk") != 0) return std::nullopt;
  const char* node = udev_device_get_devnode(device);
  if (!node || !*node) return std::nullopt;
  // Only an initialized device carries udev's media properties; an uninitialized one is asked
  // directly below.
  const bool known = udev_device_get_is_initialized(device) > 0;
  const bool cdrom = Property(device, "ID_CDROM") == "1" || major(udev_device_get_devnum(device)) == kScsiCdromMajor;
  if (!cdrom) return std::nullopt;

  OpticalDrive drive;
  drive.deviceNode = node;
  for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link;
       link = udev_list_entry_get_next(link)) {
    if (const char* name = udev_list_entry_get_name(link)) drive.links.push_back(name);
  }
  // The plain label has its spaces and odd characters replaced; the encoded
  // one keeps them.
  const std::string encoded = Property(device, "ID_FS_LABEL_ENC");
  drive.volumeLabel = encoded.empty() ? Property(device, "ID_FS_LABEL") : DecodeUdevText(encoded);
  if (known) {
    drive.hasMedia = Property(device, "ID_CDROM_MEDIA") == "1" || !Property(device, "ID_FS_TYPE").empty();
  } else {
    drive.hasMedia = DriveReportsDisc(drive.deviceNode);
  }
  // A label is kept only while a disc is in the drive.
  if (!drive.hasMedia) drive.volumeLabel.clear();
  return drive;
}

}  // namespace devices
