/*
 * Loads device profiles from format.xml and profile.xml in the profile folder into process-wide
 * lists. LoadDeviceProfiles reloads both documents, gathers the name, option-list set and format
 * of every profile element in the current category, picks the requested profile (falling back to 0
 * when out of range), sets the job's container, and fills each option's values and default
 * selection through LoadOptionList. ProfileOptionListsRecord keeps those lists by option code
 * 1..kOptionCount, with -1 for no selection. Oversized paths, option texts or values are reported
 * on stderr and leave the list empty.
 */
#include "engine/device_profiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include "engine/path_utils.h"
#include "engine/product_values.h"
#include "platform/win/messages/invalid_argument_error.h"
#include "platform/win/settings/settings_store.h"

// Built in this order at start-up: the profile lists, the two documents,
// then the option lists.
std::vector<std::string> ProfileNameList;
std::vector<std::string> ProfileDatalistList;
std::vector<std::string> ProfileFormatList;
DOMNavigator FormatDocument;
DOMNavigator ProfileDocument;
ProfileOptionListsRecord ProfileOptionLists;
int CurrentCategory = 0;
int CurrentProfileIndex = 0;

namespace {

// A function-local static: empty until SetProfileFolder is called, and empty means the module
// folder.
std::string& ProfileFolderOverride() {
  static std::string folder;
  return folder;
}

void ReportProfileProblem(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
}

// A lookup whose path exceeds the limit finds nothing: the profile data
// never builds paths that long, so such a path comes from a damaged file.
DOMElement* SelectWithinLimit(DOMNavigator& document, const std::string& fileName, const std::string& path) {
  if (path.size() > kMaxLookupPathBytes) {
    ReportProfileProblem(fileName + ": the lookup path \"" + path + "\" is " + std::to_string(path.size()) +
                         " bytes long, more than " + std::to_string(kMaxLookupPathBytes) + "; nothing is read there.");
    return nullptr;
  }
  return document.Select(path);
}

void CheckOptionCode(int code) {
  // Codes run from 1 to kOptionCount; the arrays are indexed by code - 1, and any other code
  // throws.
  if (code < 1 || code > kOptionCount) throw win::InvalidArgumentError();
}

// Example: "a;;b;" gives "a", "", "b", ""; an empty text gives one empty value.
std::vector<std::string> SplitAtSemicolons(const std::string& text) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) {
      values.push_back(text.substr(start));
      return values;
    }
    values.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::size_t SkipSpace(const std::string& text) {
  std::size_t position = 0;
  while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position]))) ++position;
  return position;
}

}  // namespace

// -1 marks an option with no selection.
ProfileOptionListsRecord::ProfileOptionListsRecord() { selection.fill(-1); }

int32_t& ProfileOptionListsRecord::SelectionOf(int code) {
  CheckOptionCode(code);
  return selection[static_cast<std::size_t>(code - 1)];
}

int32_t ProfileOptionListsRecord::SelectionOf(int code) const {
  CheckOptionCode(code);
  return selection[static_cast<std::size_t>(code - 1)];
}

std::vector<std::string>& ProfileOptionListsRecord::ValuesOf(int code) {
  CheckOptionCode(code);
  return values[static_cast<std::size_t>(code - 1)];
}

const std::vector<std::string>& ProfileOptionListsRecord::ValuesOf(int code) const {
  CheckOptionCode(code);
  return values[static_cast<std::size_t>(code - 1)];
}

const std::string* ProfileOptionListsRecord::SelectedValue(int code) const {
  const std::vector<std::string>& list = ValuesOf(code);
  const int32_t index = SelectionOf(code);
  // A selection outside the list, such as default 5 on a three-value list, gives nullptr.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

void SetProfileFolder(const std::string& folder) {
  std::string& stored = ProfileFolderOverride();
  stored = folder;
  // Only '/' is appended, so folder + "format.xml" forms a path.
  if (!stored.empty() && stored.back() != '/') stored += '/';
}

std::string GetProfileFolder() {
  const std::string& stored = ProfileFolderOverride();
  return stored.empty() ? GetModuleFolder() : stored;
}

int32_t ProfileTextToInt(const std::string& text) {
  std::size_t position = SkipSpace(text);
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  // Digits after optional space and sign are read until the first non-digit, with the magnitude
  // capped at 2^31. Example: "  42kbps" gives 42, "99999999999" gives 2147483647, "-99999999999"
  // gives -2147483648, "" gives 0.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
    value = std::min(value * 10 + (text[position] - '0'), kLimit);
    ++position;
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min(value, kLimit - 1));
}

double ProfileTextToReal(const std::string& text) {
  std::size_t position = SkipSpace(text);
  if (position < text.size() && text[position] == '+') ++position;
  double value = 0;
  // from_chars ignores the locale but takes no leading '+', hence the skip. Example: " +1.5e3"
  // gives 1500; "abc" gives 0.
  const std::from_chars_result result = std::from_chars(text.data() + position, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0;
}

void ResetOptionLists(ProfileOptionListsRecord& lists) {
  lists.profileIndex = 0;
  lists.selection.fill(-1);
  for (std::vector<std::string>& list : lists.values) list.clear();
}

void LoadOptionList(const std::string& prefix, const std::string& element, std::vector<std::string>& list,
                    int32_t& selection) {
  // Cleared first, so every early return leaves the list empty while the selection keeps the -1
  // from ResetOptionLists.
  list.clear();
  const std::string path = prefix + element;
  DOMElement* option = SelectWithinLimit(ProfileDocument, "profile.xml", path);
  if (option == nullptr) return;

  const std::string text = option->GetText();
  if (text.size() > kMaxOptionTextBytes) {
    ReportProfileProblem("profile.xml: the option \"" + element + "\" at \"" + path + "\" holds " +
                         std::to_string(text.size()) + " bytes, more than " + std::to_string(kMaxOptionTextBytes) +
                         "; the option is left empty.");
    return;
  }
  std::vector<std::string> values = SplitAtSemicolons(text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].size() > kMaxOptionValueBytes) {
      ReportProfileProblem("profile.xml: value " + std::to_string(i) + " of the option \"" + element + "\" at \"" +
                           path + "\" is " + std::to_string(values[i].size()) + " bytes long, more than " +
                           std::to_string(kMaxOptionValueBytes) + "; the option is left empty.");
      return;
    }
  }
  // Set only after every check passed, together with the values.
  selection = ProfileTextToInt(option->GetAttribute("default"));
  list = std::move(values);
}

void LoadDeviceProfiles(ProfileOptionListsRecord& lists, CONVERT_PARAM& job, int profileIndex) {
  job.category = CurrentCategory;
  // Reset before anything is read, so a missing category or profile leaves empty lists and no
  // selection.
  ResetOptionLists(lists);

  const std::string folder = GetProfileFolder();
  // Each document is reset before it is loaded again.
  FormatDocument.Reset();
  FormatDocument.Load(folder + "format.xml");
  ProfileDocument.Reset();
  ProfileDocument.Load(folder + "profile.xml");

  // All three lists start empty so that a category without profiles leaves
  // an empty profile set rather than the previous category's.
  ProfileNameList.clear();
  ProfileDatalistList.clear();
  ProfileFormatList.clear();
  // A category number outside the table (a damaged "CurrentFormat") has no
  // profiles; looking up "xml/datalist/" alone would take the datalist
  // element itself for a profile.
  if (CurrentCategory < 0 || CurrentCategory >= kCategoryCount) return;

  const std::string profilePath =
      std::string("xml/datalist/") + CategoryElementNames[static_cast<std::size_t>(CurrentCategory)] + "/profile";
  DOMElement* profile = SelectWithinLimit(FormatDocument, "format.xml", profilePath);
  if (profile == nullptr) return;

  FormatDocument.SetCurrent(profile);
  // Walks the siblings of the first matching profile until the navigator has no next one.
  for (DOMElement* element = profile; element != nullptr; element = FormatDocument.MoveToNextSibling(true)) {
    ProfileNameList.push_back(element->GetAttribute("name"));
    ProfileDatalistList.push_back(element->GetAttribute("datalist"));
    ProfileFormatList.push_back(element->GetAttribute("format"));
  }

  // Thrown only after the profile lists are built.
  if (profileIndex < 0) throw win::InvalidArgumentError();
  lists.profileIndex = profileIndex;
  // The loop ran at least once, since a profile was found, so index 0 exists; the fallback is
  // saved so the next start uses it too.
  if (static_cast<std::size_t>(profileIndex) >= ProfileFormatList.size()) {
    profileIndex = 0;
    lists.profileIndex = 0;
    CurrentProfileIndex = 0;
    win::WriteRegistryString(RunningProduct().settingsKeyPath, "0", "CurrentProfile");
  }
  const std::size_t index = static_cast<std::size_t>(profileIndex);
  job.container = ProfileFormatList[index];

  const std::string& datalist = ProfileDatalistList[index];
  // Without a set name the prefix "xml/datalist//" would match the first
  // option elements of the whole file, another profile's options.
  if (datalist.empty()) {
    ReportProfileProblem("format.xml: the profile \"" + ProfileNameList[index] +
                         "\" names no option-list set; its options are left empty.");
    return;
  }
  const std::string prefix = "xml/datalist/" + datalist + "/";
  // OptionLoadOrder sets the order; each code fills its own values and selection in lists.
  for (OptionCode code : OptionLoadOrder) {
    LoadOptionList(prefix, OptionElementNames[static_cast<std::size_t>(code - 1)], lists.ValuesOf(code),
                   lists.SelectionOf(code));
  }
}
