#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

// Output folders that refuse what is written into them, for tests of how
// conversions fail. Both need mount rights for the real thing (a small or
// read-only tmpfs); without them the full folder falls back to a limit on
// the size of every file this process writes, and the read-only one is not
// available. Make test media before creating them: programs started while
// the limit holds inherit it.

// A folder that fills up after about `bytes`: writes past it fail with
// "No space left on device" (tmpfs) or "File too large" (the limit).
class FullOutputFolder {
 public:
  explicit FullOutputFolder(size_t bytes);
  ~FullOutputFolder();
  FullOutputFolder(const FullOutputFolder&) = delete;
  FullOutputFolder& operator=(const FullOutputFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_.Path(); }
  bool IsMounted() const { return mounted_; }

 private:
  TempFolder folder_;
  bool mounted_ = false;
  bool limited_ = false;
  rlimit oldLimit_{};
  void (*oldHandler_)(int) = nullptr;
};

// A folder on a read-only file system; Path() is empty when this process
// may not mount one.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder();
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  std::filesystem::path Path() const { return mounted_ ? folder_.Path() : std::filesystem::path(); }

 private:
  TempFolder folder_;
  bool mounted_ = false;
};
