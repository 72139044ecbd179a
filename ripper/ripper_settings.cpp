/*
 * Reads the ripper's stored settings into one record and mends each value it cannot use. Every
 * read goes through ReadOrWriteBack, so a missing value is written with its default. Numbers pass
 * through ReadRipperNumber and a range check, and a failure writes the default back as well.
 * TakeFirstRun reads the first-run mark that LoadRipperSettings makes sure exists.
 */
#include "ripper/ripper_settings.h"

#include <cctype>
#include <climits>

#include "ripper/ripper_constants.h"
#include "platform/win/settings/settings_store.h"

namespace {

std::string ReadOrWriteBack(const char* name, const std::string& fallback) {
  std::string text;
  if (win::ReadRegistryString(kRipperSettingsKey, name, text)) return text;
  win::WriteRegistryString(kRipperSettingsKey, fallback, name);
  return fallback;
}

// A stored number that `fits`; anything else is replaced by the default.
template <typename Fits>
int ReadNumber(const char* name, int fallback, Fits fits) {
  // One value can cause two writes: ReadOrWriteBack stores a missing one, and an unusable one is
  // replaced here.
  const std::string text = ReadOrWriteBack(name, std::to_string(fallback));
  int value = 0;
  if (ReadRipperNumber(text, value) && fits(value)) return value;
  win::WriteRegistryString(kRipperSettingsKey, std::to_string(fallback), name);
  return fallback;
}

bool ReadSwitch(const char* name, bool fallback) {
  return ReadNumber(name, fallback ? 1 : 0, [](int v) { return v == 0 || v == 1; }) != 0;
}

}  // namespace

bool IsRipperFormatIndex(int index) {
  return (index >= 0 && index <= kRipLastPlainFormat) || index == kRipRealMediaFormat;
}

// Digits stop at the first non-digit, so "12ab" gives 12 and "ab" gives 0, and both return true.
bool ReadRipperNumber(const std::string& text, int& value) {
  value = 0;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Stops once the magnitude passes INT_MAX + 1, long before long long could overflow. That
    // bound still lets "-2147483648" through, while "2147483648" fails the check below.
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
  }
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT_MAX || signedValue < INT_MIN) return false;
  value = static_cast<int>(signedValue);
  return true;
}

RipperSettings LoadRipperSettings(const MakerSite& site) {
  RipperSettings s;
  s.homePage = ReadOrWriteBack(kRipHomePageValue, site.HomePage());

  // The running program knows its version; a store left by another one
  // must not make the titles and the update check name that one.
  std::string stored;
  // Written only when missing or different, so a matching store is left untouched.
  if (!win::ReadRegistryString(kRipperSettingsKey, kRipVersionValue, stored) || stored != kRipperProductVersion)
    win::WriteRegistryString(kRipperSettingsKey, kRipperProductVersion, kRipVersionValue);
  s.version = kRipperProductVersion;

  const std::string help = ReadOrWriteBack(kRipHelpValue, site.HelpPage());
  // Stays empty when the build names no site or the stored text is not a web address, even if some
  // text was stored.
  s.help = site.HasSite() && IsWebAddress(help) ? help : std::string();

  s.shutDown = ReadSwitch(kRipShutDownValue, false);
  // An empty folder would put every rip beside the program.
  s.outPath = ReadOrWriteBack(kRipOutPathValue, RipperDefaultOutPath());
  if (s.outPath.empty()) {
    s.outPath = RipperDefaultOutPath();
    win::WriteRegistryString(kRipperSettingsKey, s.outPath, kRipOutPathValue);
  }
  s.support = ReadOrWriteBack(kRipSupportValue, site.SupportMail());
  s.currentFormat = ReadNumber(kRipCurrentFormatValue, 0, IsRipperFormatIndex);
  // The upper bound depends on the category's profiles: the profile loader
  // checks it when it reads them.
  s.currentProfile = ReadNumber(kRipCurrentProfileValue, 0, [](int v) { return v >= 0; });
  s.currentMode = ReadNumber(kRipCurrentModeValue, 0, [](int) { return true; });
  s.autoLoad = ReadSwitch(kRipLoadModeValue, false);
  s.needFast = ReadSwitch(kRipFastModeValue, true);
  s.noScreenSaver = ReadSwitch(kRipProtectionValue, true);
  // Only makes sure the mark exists, as "0"; TakeFirstRun reads its value.
  ReadOrWriteBack(kRipFirstRunValue, "0");
  return s;
}

bool TakeFirstRun() {
  std::string mark;
  // Any stored text other than "0" means the first run was taken; a missing mark counts as a first
  // run.
  if (win::ReadRegistryString(kRipperSettingsKey, kRipFirstRunValue, mark) && mark != "0") return false;
  win::WriteRegistryString(kRipperSettingsKey, "1", kRipFirstRunValue);
  return true;
}
