/*
 * Builds the ripper's picker settings and category list from the per-format profile counts and the
 * strip table, which share the picker's format order. RipperPickerConfig fills a PickerConfig
 * whose storeChoice callback writes the chosen format and profile under the running product's
 * settings key. RipperPickerCategories lists the format names for the check against format.xml.
 */
#include "ripper/ripper_picker_setup.h"

#include "engine/product_values.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/rip_formats.h"

int RipperCategoryIdBase = 0xFD00;
int RipperProfileIdBase = 64800;
int RipperProfileRight = 460;

namespace {

// The count table decides how many formats the picker shows; the assertion below ties that number
// to the audio-only index, the last picker format.
constexpr int kPickerFormats = static_cast<int>(std::size(kRipperPickerCounts));
static_assert(kPickerFormats == kRipFormatAudioOnly + 1, "the picker offers formats 0 to 13");

// Per format: the profile strip, normal and highlighted.
const std::pair<int, int> kProfileStrips[] = {{611, 612}, {613, 614}, {615, 616}, {617, 618}, {619, 620},
                                              {621, 622}, {623, 624}, {625, 626}, {627, 628}, {629, 630},
                                              {631, 632}, {633, 634}, {635, 636}, {637, 638}};

// A negative profile writes only the format and leaves the stored profile as it was.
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
  // The message codes: profile messages carry 4, the uncheck message carries 5.
  config.profileCode = 4;
  config.uncheckCode = 5;
  config.storeChoice = &StoreChoice;
  return config;
}

PickerCategories RipperPickerCategories() {
  PickerCategories categories{.elementNames = {}, .one = "format", .many = "formats"};
  for (int format = 0; format < kPickerFormats; ++format) categories.elementNames.emplace_back(RipCategoryName(format));
  return categories;
}
