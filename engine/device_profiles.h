#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/convert_param.h"
#include "engine/dom_document.h"

// Device profiles: "format.xml" lists the profiles of every device category,
// "profile.xml" the option lists (the values the settings panel offers, with a
// preselected one) of every option-list set. The loader reads the current
// category's profiles and the chosen profile's option lists into one record;
// the applier (profile_applier.h) turns the selected values into a job's
// encoder settings.

// The numbers by which the settings panel rows, the quick option combos and
// the applier name one option; 0 means all options at once.
enum OptionCode : int {
  kOptionAll = 0,
  kOptionVideoCodec = 1,
  kOptionVideoSize = 2,
  kOptionFrameRate = 3,
  kOptionVideoBitRate = 4,
  kOptionAspect = 5,
  kOptionMaxRate = 6,
  kOptionBufferSize = 7,
  kOptionLevel = 8,
  kOptionAudioCodec = 9,
  kOptionAudioBitRate = 10,
  kOptionSampleRate = 11,
  kOptionAudioChannels = 12,
  kOptionVolume = 13,
};
inline constexpr int kOptionCount = 13;

// Element name of each option in "profile.xml", indexed by code - 1.
inline constexpr std::array<const char*, kOptionCount> OptionElementNames = {
    "vcodec", "vsize",  "framerate", "vbitrate", "aspect",   "maxrate", "bufsize",
    "level",  "acodec", "abitrate",  "asample",  "achannel", "avolume",
};

// The order in which a profile's option lists are read.
inline constexpr std::array<OptionCode, kOptionCount> OptionLoadOrder = {
    kOptionVideoCodec, kOptionVideoSize,  kOptionFrameRate,     kOptionVideoBitRate, kOptionAspect,
    kOptionMaxRate,    kOptionBufferSize, kOptionLevel,         kOptionAudioCodec,   kOptionAudioChannels,
    kOptionAudioBitRate, kOptionSampleRate, kOptionVolume,
};

// Device categories: the element names under "xml/datalist/" in
// "format.xml"; the index is the category number of CurrentCategory and of a
// job.
inline constexpr int kCategoryCount = 15;
inline constexpr int kRealMediaCategory = 11;
inline constexpr int kAudioOnlyCategory = 14;
inline constexpr std::array<const char*, kCategoryCount> CategoryElementNames = {
    "ipod", "iphone", "appletv", "psp",  "ps3", "mobilephone", "windowsmobile", "pmp",
    "xbox", "flv",    "hd",      "real", "avi", "mpeg",        "common_audio",
};

// The RealMedia writer's profile number of each RealMedia profile index.
inline constexpr int kRealMediaProfileCount = 38;
inline constexpr std::array<int32_t, kRealMediaProfileCount> RealMediaProfileCodes = {
    2,  4,  35, 10, 9,  22, 26, 34, 1,  3,  37, 8,  14, 15, 16, 17, 18, 19, 20,
    21, 27, 28, 29, 31, 30, 5,  6,  7,  32, 36, 11, 12, 13, 33, 0,  23, 24, 25,
};

// Longest data the profile code takes: an option element's text, one value
// of it, and a lookup path. Longer data is refused, never cut short.
inline constexpr std::size_t kMaxOptionTextBytes = 1023;
inline constexpr std::size_t kMaxOptionValueBytes = 255;
inline constexpr std::size_t kMaxLookupPathBytes = 255;

// The thirteen option lists of the chosen profile with their selections.
struct ProfileOptionListsRecord {
  ProfileOptionListsRecord();

  int32_t profileIndex = 0;
  // One per option, indexed by code - 1; -1 selects nothing.
  std::array<int32_t, kOptionCount> selection;
  std::array<std::vector<std::string>, kOptionCount> values;

  // Access by option code 1-13; any other code raises the invalid-argument error.
  int32_t& SelectionOf(int code);
  int32_t SelectionOf(int code) const;
  std::vector<std::string>& ValuesOf(int code);
  const std::vector<std::string>& ValuesOf(int code) const;
  // The option's value at its selection index; nullptr when the index lies
  // outside the list.
  const std::string* SelectedValue(int code) const;
};

// The profiles of the current category in file order, index-parallel:
// display names, option-list set names and output containers.
extern std::vector<std::string> ProfileNameList;
extern std::vector<std::string> ProfileDatalistList;
extern std::vector<std::string> ProfileFormatList;

// The two parsed profile files ("format.xml", "profile.xml").
extern DOMNavigator FormatDocument;
extern DOMNavigator ProfileDocument;

// The option lists of the chosen profile.
extern ProfileOptionListsRecord ProfileOptionLists;

// The chosen category and the chosen profile within it; stored in the
// settings as "CurrentFormat" and "CurrentProfile".
extern int CurrentCategory;
extern int CurrentProfileIndex;

// The folder the profile files are read from, ending in '/'. Empty (the
// default) means the program's folder.
void SetProfileFolder(const std::string& folder);
std::string GetProfileFolder();

// Profile index 0, every selection -1, every list empty.
void ResetOptionLists(ProfileOptionListsRecord& lists);

// Reads the option element prefix + element of "profile.xml": its text cut
// at every ';' into the list and its "default" attribute into selection.
// Missing (or refused as too long): the list is empty and selection keeps
// its value.
void LoadOptionList(const std::string& prefix, const std::string& element, std::vector<std::string>& list,
                    int32_t& selection);

// Reloads both files, the profiles of CurrentCategory and the option lists
// of the given profile; sets job's category and container. An index past
// the last profile falls back to 0 (also in CurrentProfileIndex and the
// settings); a negative one raises the invalid-argument error.
void LoadDeviceProfiles(ProfileOptionListsRecord& lists, CONVERT_PARAM& job, int profileIndex);

// Numbers as the profile texts write them: optional leading white space and
// sign, then the leading digits (a real number for the second); 0 when the
// text starts with no number. Integers are clamped to the int32 range.
int32_t ProfileTextToInt(const std::string& text);
double ProfileTextToReal(const std::string& text);
