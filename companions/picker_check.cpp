/*
 * Checks a program's format.xml against its picker before the picker is made. CountProfilesInFile
 * counts the "profile" children of each named category under the file's datalist.
 * CheckPickerWithFile compares those counts with the picker's row counts and, only if they match,
 * hands the pictures to CheckPickerPictures.
 */
#include "companions/picker_check.h"

#include "engine/dom_document.h"

namespace {

// Searches direct children only and returns the first exact name match; a null parent gives null,
// so a missing "xml" makes the datalist lookup fail as well.
DOMElement* ChildNamed(DOMElement* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (const auto& child : parent->GetChildren()) {
    if (child->GetName() == name) return child.get();
  }
  return nullptr;
}

}  // namespace

std::vector<int> CountProfilesInFile(const std::string& formatXmlPath, const std::vector<std::string>& elementNames) {
  DOMDocument document;
  if (document.LoadFile(formatXmlPath) != 0) return {};
  DOMElement* root = &document.GetRoot();
  // The document's root element is "xml"; the reader may or may not hand
  // it out as the root itself.
  DOMElement* xml = root->GetName() == "xml" ? root : ChildNamed(root, "xml");
  DOMElement* datalist = ChildNamed(xml, "datalist");
  if (!datalist) return {};
  std::vector<int> counts;
  for (const std::string& name : elementNames) {
    int count = 0;
    // A category the file lacks counts 0 and keeps its place; names {"a","b"} with only "b"
    // present give {0, n}.
    if (DOMElement* category = ChildNamed(datalist, name)) {
      for (const auto& child : category->GetChildren()) count += child->GetName() == "profile" ? 1 : 0;
    }
    counts.push_back(count);
  }
  return counts;
}

std::string CheckPickerWithFile(const PickerConfig& config, const std::string& formatXmlPath,
                                const PickerCategories& categories) {
  const std::vector<int> inFile = CountProfilesInFile(formatXmlPath, categories.elementNames);
  // An empty list of element names also gives an empty result, so it reads as unreadable too.
  if (inFile.empty()) return formatXmlPath + ": the profile file cannot be read";
  if (inFile.size() != config.profileCounts.size()) {
    return formatXmlPath + ": " + std::to_string(inFile.size()) + " " + categories.many + ", the picker has " +
           std::to_string(config.profileCounts.size());
  }
  // Only the first category that differs is reported.
  for (std::size_t c = 0; c < inFile.size(); ++c) {
    if (inFile[c] != config.profileCounts[c]) {
      return formatXmlPath + ": " + categories.one + " \"" + categories.elementNames[c] + "\" lists " +
             std::to_string(inFile[c]) + " profiles, the picker holds " + std::to_string(config.profileCounts[c]) +
             " rows";
    }
  }
  // The pictures are checked only once every count agrees.
  return CheckPickerPictures(config);
}
