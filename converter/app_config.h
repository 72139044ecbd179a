#pragma once

#include <string>

// The converter's configuration values: read once at start-up from the
// settings store under SettingsKeyPath into the values in use
// (product_constants.h, CurrentCategory and CurrentProfileIndex), each
// missing one written back with its built-in default.
//
// Values that cannot serve are mended rather than trusted: one longer than
// the store's 259 characters reads as missing, as does an empty "SavePath"; "CurrentFormat" outside the
// device categories and "CurrentProfile" below 0 or past the int range fall
// back to 0 and are written again (a text that is no number at all reads as
// 0, as the C library's conversion gives, and stays); "Version" is always
// the running program's, rewritten when the store says otherwise; the help
// page is used only when it is a web address of a site the product has.
//
// UI thread, at start-up, before any window exists.

// The settings names, as the store keeps them.
inline constexpr const char* kHomePageValue = "Home page";
inline constexpr const char* kVersionValue = "Version";
inline constexpr const char* kHelpValue = "Help";
inline constexpr const char* kShutDownValue = "ShutDown";
inline constexpr const char* kSavePathValue = "SavePath";
inline constexpr const char* kSupportValue = "Support";
inline constexpr const char* kFirstRunValue = "IfFirstRun";
inline constexpr const char* kCurrentFormatValue = "CurrentFormat";
inline constexpr const char* kCurrentProfileValue = "CurrentProfile";

// Reads every value in the order above into the values in use. The maker's
// site in use (MakerSiteInUse) gives the defaults of "Home page", "Help" and
// "Support".
void LoadAppConfig();

// How a settings text reads as a number: the C library's decimal reading
// (leading blanks, a sign, the leading digits), told apart from a text with
// no number and from one outside the int range.
enum class SettingNumber { kNumber, kNoNumber, kOutOfRange };
SettingNumber ReadSettingNumber(const std::string& text, int& value);
