#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/device_profiles.h"
#include "engine/dom_document.h"
#include "ripper/output_settings.h"

// The ripper's current output profile: the format (a device category of
// "format.xml", rip_formats.h), the profile within it, the thirteen choice
// lists of its option-list set in "profile.xml" with the selected entry of
// each, and what the selected choices make of OUTPUT_SETTINGS. Parameter
// codes and node names are the converter's (engine/device_profiles.h); how
// the ripper applies them is its own.
//
// UI thread only. It reads the profile files from the program's folder
// (engine's GetProfileFolder) with documents of its own, so the converter's
// loader and this one never share a parsed tree.
class COutputProfile {
 public:
  static constexpr int kCodeCount = kOptionCount;

  COutputProfile();

  // Loads format `format` and its profile `profile`. A format with no
  // category falls back to 0 and a profile that is negative or past the
  // last one to 0, each stored back ("CurrentFormat", "CurrentProfile") so
  // a damaged setting does not come back. False when the category lists no
  // profile (the settings then stay reset).
  bool LoadProfile(int format, int profile);

  // Codes 1-13 select entry `index` of that parameter; any code then
  // applies (ApplyChoice).
  void SetChoice(int code, int index);
  // Code 0: resets the settings, takes the profile's container and applies
  // every parameter; 1-13: that one. Rebuilds the description either way.
  void ApplyChoice(int code);

  int FormatIndex() const { return format_; }
  int ProfileIndex() const { return profile_; }
  // Profiles of the current category, index-parallel.
  const std::vector<std::string>& ProfileNames() const { return names_; }
  const std::vector<std::string>& DataListNames() const { return dataLists_; }
  const std::vector<std::string>& Containers() const { return containers_; }
  std::string ProfileName() const;

  // Code 1-13; others give an empty list and -1.
  const std::vector<std::string>& Choices(int code) const;
  int Selected(int code) const;
  // The selected entry, or nullptr when the selection lies outside the list.
  const std::string* SelectedChoice(int code) const;

  OUTPUT_SETTINGS& Settings() { return settings_; }
  const OUTPUT_SETTINGS& Settings() const { return settings_; }
  int AspectMode() const { return aspectMode_; }
  const std::string& Description() const { return description_; }

 private:
  void Reset();
  void LoadChoices(const std::string& prefix, int code);
  void Apply(int code);
  void ApplyVideoCodec(const std::string& choice);
  void ApplyAudioCodec(const std::string& choice);
  void BuildDescription();

  DOMNavigator formatDocument_;
  DOMNavigator profileDocument_;
  int format_ = 0;
  int profile_ = 0;
  std::vector<std::string> names_;
  std::vector<std::string> dataLists_;
  std::vector<std::string> containers_;
  std::array<int, kCodeCount> selected_{};
  std::array<std::vector<std::string>, kCodeCount> choices_;
  OUTPUT_SETTINGS settings_;
  int aspectMode_ = kAspectStretch;
  std::string description_;
};
