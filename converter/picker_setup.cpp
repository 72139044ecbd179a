#include "converter/picker_setup.h"

#include "engine/convert_job_handler.h"
#include "engine/device_profiles.h"
#include "engine/dom_document.h"

namespace {

const std::pair<int, int> kProfileStrips[] = {{306, 307}, {270, 275}, {330, 329}, {296, 297}, {338, 337},
                                              {334, 333}, {340, 339}, {336, 335}, {342, 341}, {304, 305},
                                              {395, 394}, {408, 403}, {404, 405}, {406, 407}, {332, 331}};

DOMElement* ChildNamed(DOMElement* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (const auto& child : parent->GetChildren()) {
    if (child->GetName() == name) return child.get();
  }
  return nullptr;
}

}  // namespace

PickerConfig ConverterPickerConfig(win::WindowHandle mainWindow) {
  PickerConfig config;
  config.profileCounts.assign(std::begin(kConverterPickerCounts), std::end(kConverterPickerCounts));
  config.profileStrips.assign(std::begin(kProfileStrips), std::end(kProfileStrips));
  config.mainWindow = mainWindow;
  config.message = WM_CONVERT_JOB;
  config.profileCode = CJ_PROFILE;
  config.uncheckCode = CJ_UNCHECK;
  config.currentCategory = &CurrentCategory;
  config.currentProfileIndex = &CurrentProfileIndex;
  return config;
}

std::vector<int> ProfileCountsInFile(const std::string& formatXmlPath) {
  DOMDocument document;
  if (document.LoadFile(formatXmlPath) != 0) return {};
  DOMElement* root = &document.GetRoot();
  // The document's root element is "xml"; the reader may or may not hand
  // it out as the root itself.
  DOMElement* xml = root->GetName() == "xml" ? root : ChildNamed(root, "xml");
  DOMElement* datalist = ChildNamed(xml, "datalist");
  if (!datalist) return {};
  std::vector<int> counts;
  for (const char* name : CategoryElementNames) {
    int count = 0;
    if (DOMElement* category = ChildNamed(datalist, name)) {
      for (const auto& child : category->GetChildren()) count += child->GetName() == "profile" ? 1 : 0;
    }
    counts.push_back(count);
  }
  return counts;
}

std::string CheckConverterPicker(const PickerConfig& config, const std::string& formatXmlPath) {
  const std::vector<int> inFile = ProfileCountsInFile(formatXmlPath);
  if (inFile.empty()) return formatXmlPath + ": the profile file cannot be read";
  if (inFile.size() != config.profileCounts.size()) {
    return formatXmlPath + ": " + std::to_string(inFile.size()) + " categories, the picker has " +
           std::to_string(config.profileCounts.size());
  }
  for (std::size_t c = 0; c < inFile.size(); ++c) {
    if (inFile[c] != config.profileCounts[c]) {
      return formatXmlPath + ": category \"" + CategoryElementNames[c] + "\" lists " + std::to_string(inFile[c]) +
             " profiles, the picker holds " + std::to_string(config.profileCounts[c]) + " rows";
    }
  }
  return CheckPickerPictures(config);
}
