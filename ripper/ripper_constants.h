#pragma once

#include <cstdlib>
#include <string>

#include "companions/maker_site.h"
#include "engine/product_values.h"

// What identifies the ripper everywhere: name, version, where its settings
// live and where its rips go by default. Plain values, any thread.

inline constexpr const char* kRipperProductName = "Velk DVD Ripper";
inline constexpr const char* kRipperProductVersion = "4.3.2";
inline constexpr const char* kRipperSettingsKey = "Software\\Velk DVD Ripper";

// The default output folder: the user's videos folder with the product's name.
inline std::string RipperDefaultOutPath() {
  const char* videos = std::getenv("XDG_VIDEOS_DIR");
  if (videos && *videos) return std::string(videos) + "/" + kRipperProductName;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/Videos/" + kRipperProductName;
}

// What the shared engine needs of the ripper: start-up installs it first.
inline ProductValues RipperProductValues() { return {kRipperSettingsKey, RipperDefaultOutPath()}; }

// The maker's site is a setting of the build (VELK_RIPPER_SITE, empty
// unless named): with none, no help page opens and no download is offered.
const char* RipperBuiltInSite();
inline constexpr const char* kRipperHelpPath = "/tutorial/dvd-ripper-guide.html";
inline constexpr const char* kRipperInstallerPath = "/download/velk-dvd-ripper.deb";
inline MakerSite RipperSite(std::string address) {
  return MakerSite{std::move(address), kRipperHelpPath, kRipperInstallerPath};
}
