/*
 * Builds the converter's picker from fixed tables: row counts and a pair of pictures per category,
 * id bases, arrow buttons, and the main window with the message and codes it receives choices by.
 * The picker keeps its choice in CurrentCategory and CurrentProfileIndex through the pointers set
 * here, so those globals must outlive it.
 */
#include "converter/picker_setup.h"

#include "engine/convert_job_handler.h"
#include "engine/device_profiles.h"

namespace {

// There are fifteen pairs, one per category in picker order, matching the fifteen entries of
// kConverterPickerCounts.
const std::pair<int, int> kProfileStrips[] = {{306, 307}, {270, 275}, {330, 329}, {296, 297}, {338, 337},
                                              {334, 333}, {340, 339}, {336, 335}, {342, 341}, {304, 305},
                                              {395, 394}, {408, 403}, {404, 405}, {406, 407}, {332, 331}};

}  // namespace

PickerConfig ConverterPickerConfig(win::WindowHandle mainWindow) {
  PickerConfig config;
  config.profileCounts.assign(std::begin(kConverterPickerCounts), std::end(kConverterPickerCounts));
  config.profileStrips.assign(std::begin(kProfileStrips), std::end(kProfileStrips));
  config.background = 262;
  config.categoryStrip = 276;
  config.categoryStripHot = 277;
  config.categoryIdBase = 0xFD00;
  config.profileIdBase = 64800;
  config.profileRight = 460;
  config.profileUp = {1044, 281, 278, 278};
  config.profileDown = {1080, 279, 280, 280};
  config.categoryUp = {1127, 400, 401, 401};
  config.categoryDown = {1128, 402, 399, 399};
  config.mainWindow = mainWindow;
  config.message = WM_CONVERT_JOB;
  config.profileCode = CJ_PROFILE;
  config.uncheckCode = CJ_UNCHECK;
  config.currentCategory = &CurrentCategory;
  config.currentProfileIndex = &CurrentProfileIndex;
  return config;
}

PickerCategories ConverterPickerCategories() {
  // The names are copied in the order CategoryElementNames gives them.
  PickerCategories categories{.elementNames = {}, .one = "category", .many = "categories"};
  for (const char* name : CategoryElementNames) categories.elementNames.emplace_back(name);
  return categories;
}
