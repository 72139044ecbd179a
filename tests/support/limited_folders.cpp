/*
 * Mounts a tmpfs over a temporary folder, either size-limited or read-only, and unmounts it lazily
 * in the destructor. When the mount fails, FullOutputFolder lowers this process's file-size limit
 * and ignores SIGXFSZ, then restores both on destruction.
 */
#include "tests/support/limited_folders.h"

#include <signal.h>
#include <sys/mount.h>

FullOutputFolder::FullOutputFolder(size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (mounted_) return;
  // A write past the limit then fails with EFBIG instead of ending the
  // process with SIGXFSZ.
  limited_ = ::getrlimit(RLIMIT_FSIZE, &oldLimit_) == 0;
  if (!limited_) return;
  oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = oldLimit_;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FullOutputFolder::~FullOutputFolder() {
  // MNT_DETACH unmounts even while files inside are still open.
  if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  if (limited_) {
    ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
    ::signal(SIGXFSZ, oldHandler_);
  }
}

ReadOnlyFolder::ReadOnlyFolder() {
  mounted_ = ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
}
