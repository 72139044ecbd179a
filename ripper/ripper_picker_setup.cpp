#include "ripper/ripper_picker_setup.h"

#include "engine/dom_document.h"
#include "engine/product_values.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/rip_formats.h"

int RipperCategoryIdBase = 0xFD00;
int RipperProfileIdBase = 64800;
int RipperProfileRight = 460;

namespace {

constexpr int kPickerFormats = static_cast<int>(std::size(kRipperPickerCounts));
static_assert(kPickerFormats == kRipFormatAudioOnly + 1, "the picker offers formats 0 to 13");

// Per format: the profile strip, normal and highlighted.
const std::pair<int, int> kProfileStrips[] = {{611, 612}, {613, 614}, {615, 616}, {617, 618}, {619, 620},
                                              {621, 622}, {623, 624}, {625, 626}, {627, 628}, {629, 630},
                                              {631, 632}, {633, 634}, {635, 636}, {637, 638}};

DOMElement* ChildNamed(DOMElement* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (const auto& child : parent->GetChildren()) {
    if (child->GetName() == name) return child.get();
  }
  return nullptr;
}

void StoreChoice(int format, int profile) {
  const std::string& key = RunningProduct().settingsKeyPath;
  win::WriteRegistryString(key, std::to_string(format), "CurrentFormat");
  if (profile >= 0) win::WriteRegistryString(key, std::to_string(profile), "CurrentProfile");
}

}  // namespace

PickerConfig RipperPickerConfig(win::WindowHandle mainWindow, win::MessageId message) {
  PickerConfig config;
  config.profileCounts.assign(std::begin(kRipperPickerCounts), std::end(kRipperPickerCounts));
  config.profileStrips.assign(std::begin(kProfileStrips), std::end(kProfileStrips));
  config.background = 600;
  config.categoryStrip = 601;
  config.categoryStripHot = 602;
  config.categoryIdBase = RipperCategoryIdBase;
  config.profileIdBase = RipperProfileIdBase;
  config.profileRight = RipperProfileRight;
  config.profileUp = {1159, 603, 604, 604};
  config.profileDown = {1216, 605, 606, 606};
  config.categoryUp = {1237, 607, 608, 608};
  config.categoryDown = {1238, 609, 610, 610};
  config.mainWindow = mainWindow;
  config.message = message;
  config.profileCode = 4;
  config.uncheckCode = 5;
  config.storeChoice = &StoreChoice;
  return config;
}

std::vector<int> RipperProfileCountsInFile(const std::string& formatXmlPath) {
  DOMDocument document;
  if (document.LoadFile(formatXmlPath) != 0) return {};
  DOMElement* root = &document.GetRoot();
  // The root element is "xml"; the reader may or may not hand it out as the root itself.
  DOMElement* xml = root->GetName() == "xml" ? root : ChildNamed(root, "xml");
  DOMElement* datalist = ChildNamed(xml, "datalist");
  if (!datalist) return {};
  std::vector<int> counts;
  for (int format = 0; format < kPickerFormats; ++format) {
    int count = 0;
    if (DOMElement* category = ChildNamed(datalist, RipCategoryName(format))) {
      for (const auto& child : category->GetChildren()) count += child->GetName() == "profile" ? 1 : 0;
    }
    counts.push_back(count);
  }
  return counts;
}

std::string CheckRipperPicker(const PickerConfig& config, const std::string& formatXmlPath) {
  const std::vector<int> inFile = RipperProfileCountsInFile(formatXmlPath);
  if (inFile.empty()) return formatXmlPath + ": the profile file cannot be read";
  if (inFile.size() != config.profileCounts.size()) {
    return formatXmlPath + ": " + std::to_string(inFile.size()) + " formats, the picker has " +
           std::to_string(config.profileCounts.size());
  }
  for (std::size_t f = 0; f < inFile.size(); ++f) {
    if (inFile[f] != config.profileCounts[f]) {
      return formatXmlPath + ": format \"" + RipCategoryName(static_cast<int>(f)) + "\" lists " +
             std::to_string(inFile[f]) + " profiles, the picker holds " + std::to_string(config.profileCounts[f]) +
             " rows";
    }
  }
  return CheckPickerPictures(config);
}
