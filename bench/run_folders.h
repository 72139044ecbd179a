#pragma once

#include <string>

// The folders a bench driver works with: the private settings folder it
// points XDG_CONFIG_HOME at (never the user's store), and the output
// folder it is given.

namespace bench {

// "PREFIX-PID-XXXXXX" under the temporary folder ($TMPDIR, else /tmp),
// removed with what it holds when the object goes. Folders of the same
// prefix whose program is gone (a driver that was killed) are removed when
// a new one is made.
class PrivateSettingsFolder {
 public:
  explicit PrivateSettingsFolder(const std::string& prefix);
  ~PrivateSettingsFolder();
  PrivateSettingsFolder(const PrivateSettingsFolder&) = delete;
  PrivateSettingsFolder& operator=(const PrivateSettingsFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Makes `folder` and every missing level above it; its absolute path into
// `absolute`. False with the reason the system gave ("Read-only file
// system", "Permission denied") in `error`.
bool MakeOutputFolder(const std::string& folder, std::string& absolute, std::string& error);

}  // namespace bench
