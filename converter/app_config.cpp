#include "converter/app_config.h"

#include <cctype>
#include <climits>

#include "converter/product_constants.h"
#include "companions/maker_site.h"
#include "engine/device_profiles.h"
#include "platform/win/settings/settings_store.h"

namespace {

// The stored text of a value, or its default written back in its place.
std::string ReadOrWriteBack(const char* name, const std::string& fallback) {
  std::string text;
  if (win::ReadRegistryString(SettingsKeyPath, name, text)) return text;
  win::WriteRegistryString(SettingsKeyPath, fallback, name);
  return fallback;
}

// A number in [0, limit); anything else stored is replaced by 0.
int ReadIndex(const char* name, long long limit) {
  std::string text;
  if (!win::ReadRegistryString(SettingsKeyPath, name, text)) {
    win::WriteRegistryString(SettingsKeyPath, "0", name);
    return 0;
  }
  int value = 0;
  switch (ReadSettingNumber(text, value)) {
    case SettingNumber::kNoNumber:
      return 0;
    case SettingNumber::kNumber:
      if (value >= 0 && value < limit) return value;
      [[fallthrough]];
    case SettingNumber::kOutOfRange:
      win::WriteRegistryString(SettingsKeyPath, "0", name);
      return 0;
  }
  return 0;
}

}  // namespace

SettingNumber ReadSettingNumber(const std::string& text, int& value) {
  value = 0;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return SettingNumber::kNoNumber;
  long long magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return SettingNumber::kOutOfRange;
  }
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT_MAX || signedValue < INT_MIN) return SettingNumber::kOutOfRange;
  value = static_cast<int>(signedValue);
  return SettingNumber::kNumber;
}

void LoadAppConfig() {
  const MakerSite& site = MakerSiteInUse;
  HomePageInUse = ReadOrWriteBack(kHomePageValue, site.HomePage());

  // The running program knows its version; a store left by another one
  // must not make the titles and the update check name that one.
  std::string storedVersion;
  if (!win::ReadRegistryString(SettingsKeyPath, kVersionValue, storedVersion) || storedVersion != ProductVersion)
    win::WriteRegistryString(SettingsKeyPath, ProductVersion, kVersionValue);
  VersionInUse = ProductVersion;

  const std::string help = ReadOrWriteBack(kHelpValue, site.HelpPage());
  HelpPageInUse = site.HasSite() && IsWebAddress(help) ? help : std::string();

  ShutDownInUse = ReadOrWriteBack(kShutDownValue, DefaultShutDown);
  // An empty folder would put every output beside the program.
  SavePathInUse = ReadOrWriteBack(kSavePathValue, DefaultSavePath());
  if (SavePathInUse.empty()) {
    SavePathInUse = DefaultSavePath();
    win::WriteRegistryString(SettingsKeyPath, SavePathInUse, kSavePathValue);
  }
  SupportInUse = ReadOrWriteBack(kSupportValue, site.SupportMail());
  ReadOrWriteBack(kFirstRunValue, "0");

  CurrentCategory = ReadIndex(kCurrentFormatValue, kCategoryCount);
  // The profile's upper bound depends on the category's profiles, which the
  // profile loader checks when it reads them (and writes 0 back).
  CurrentProfileIndex = ReadIndex(kCurrentProfileValue, static_cast<long long>(INT_MAX) + 1);
}
