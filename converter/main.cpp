// Quorvix. Until the main window exists, the program loads the profile
// files beside it and lists what it can convert to.
#include <cstdio>

#include "converter/product_constants.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"

int main() {
  InstallProductValues(ConverterProductValues());
  std::printf("Quorvix: device categories and profiles from %sformat.xml\n", GetProfileFolder().c_str());
  int total = 0;
  for (int category = 0; category < kCategoryCount; ++category) {
    CurrentCategory = category;
    CONVERT_PARAM job;
    job.category = category;
    LoadDeviceProfiles(ProfileOptionLists, job, 0);
    std::printf("\n%s\n", CategoryElementNames[static_cast<size_t>(category)]);
    for (size_t i = 0; i < ProfileNameList.size(); ++i) {
      std::printf("  %2zu  %-60s %s\n", i, ProfileNameList[i].c_str(), ProfileFormatList[i].c_str());
    }
    total += static_cast<int>(ProfileNameList.size());
  }
  if (total == 0) {
    std::fprintf(stderr, "No profiles found: format.xml and profile.xml must stand beside the program.\n");
    return 1;
  }
  return 0;
}
