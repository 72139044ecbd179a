#pragma once

#include <cstdlib>
#include <string>

#include "companions/maker_site.h"
#include "engine/product_values.h"

// What identifies the converter everywhere: name, version, where its settings
// live and where its files go by default.
inline constexpr const char* ProductName = "Velk Video Converter";
inline constexpr const char* ProductVersion = "5.4.2";
inline constexpr const char* SettingsKeyPath = "Software\\Velk Video Converter\\General";
inline constexpr const char* DefaultShutDown = "0";

// The default output folder: the user's videos folder with the product's name.
inline std::string DefaultSavePath() {
  const char* videos = std::getenv("XDG_VIDEOS_DIR");
  if (videos && *videos) return std::string(videos) + "/" + ProductName;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/Videos/" + ProductName;
}

// What the shared engine needs of the converter: start-up installs it first.
inline ProductValues ConverterProductValues() { return {SettingsKeyPath, DefaultSavePath()}; }

// The configuration values in use, filled at start-up from the settings store
// (the output folder and AppTitle live with the engine's product values).
inline std::string ShutDownInUse;
inline std::string VersionInUse;
inline std::string SupportInUse;

// The maker's site is a setting of the build (VELK_CONVERTER_SITE, empty
// unless named): with none, no help page opens, no update check runs and no
// download is offered. The pages below it are the product's own.
const char* BuiltInMakerSite();
inline constexpr const char* HelpPagePath = "/video-converter.html";
inline constexpr const char* InstallerPath = "/download/velk-video-converter.deb";
inline MakerSite ConverterSite(std::string address) { return MakerSite{std::move(address), HelpPagePath, InstallerPath}; }

// The site in use and the addresses read from the settings at start-up.
inline MakerSite MakerSiteInUse;
inline std::string HomePageInUse;
inline std::string HelpPageInUse;
