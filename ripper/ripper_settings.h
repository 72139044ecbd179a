#pragma once

#include <string>

#include "companions/maker_site.h"

// The ripper's settings: read once at start-up from the settings store under
// the ripper's key, each missing value written back with its default, into
// one record of run-time copies that the main window applies.
//
// Stored values are mended rather than trusted: a number past the int range,
// a switch other than 0 or 1, a format index without a category (only 0-13
// and 20 have one) or a negative profile index falls back to its default,
// which is written again; an empty output folder is the default folder;
// "Version" is always the running program's. A text that is no number reads
// as 0, as the C library's conversion gives.
//
// UI thread, at start-up, before any window exists.

// The settings names, as the store keeps them.
inline constexpr const char* kRipHomePageValue = "Home page";
inline constexpr const char* kRipVersionValue = "Version";
inline constexpr const char* kRipHelpValue = "Help";
inline constexpr const char* kRipShutDownValue = "ShutDown";
inline constexpr const char* kRipOutPathValue = "OutPath";
inline constexpr const char* kRipSupportValue = "Support";
inline constexpr const char* kRipCurrentFormatValue = "CurrentFormat";
inline constexpr const char* kRipCurrentProfileValue = "CurrentProfile";
inline constexpr const char* kRipCurrentModeValue = "CurrentMode";
inline constexpr const char* kRipLoadModeValue = "LoadMode";
inline constexpr const char* kRipFastModeValue = "FastMode";
inline constexpr const char* kRipProtectionValue = "Protection";
inline constexpr const char* kRipFirstRunValue = "IfFirstRun";

// The format index that writes RealMedia; 14-19 name no category.
inline constexpr int kRipRealMediaFormat = 20;
inline constexpr int kRipLastPlainFormat = 13;
bool IsRipperFormatIndex(int index);

struct RipperSettings {
  std::string homePage;
  std::string version;
  std::string help;  // empty unless a web page of the maker's site
  std::string support;
  std::string outPath;
  int currentFormat = 0;
  int currentProfile = 0;
  int currentMode = 0;
  bool shutDown = false;      // power off after a long rip
  bool autoLoad = false;      // open the first drive at start-up and on media arrival
  bool needFast = true;       // fast start to the main movie
  bool noScreenSaver = true;  // hold the screen saver off while ripping
};

// Reads every value in table order; `site` gives the defaults of the home,
// help and support addresses.
RipperSettings LoadRipperSettings(const MakerSite& site);

// The first-run mark: true once, when the store says "0" (or nothing); it
// then says "1".
bool TakeFirstRun();

// How a stored text reads as a number: the C library's decimal reading
// (leading blanks, a sign, the leading digits), with a text outside the
// int range told apart. False only for that.
bool ReadRipperNumber(const std::string& text, int& value);
