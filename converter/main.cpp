// Quorvix, the batch video converter.
#include <cstdio>

#include "converter/cvantorel_app.h"
#include "converter/product_constants.h"
#include "engine/device_profiles.h"
#include "engine/job_list.h"

namespace {

// Until the main window stands, the program lists what it can convert to,
// from the profile files beside it.
void RunMainDialog(CvantorelApp& application) {
  std::printf("%s: device categories and profiles from %sformat.xml\n", AppTitle.c_str(), GetProfileFolder().c_str());
  int total = 0;
  const int chosen = CurrentCategory;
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
  CurrentCategory = chosen;
  if (total == 0) {
    std::fprintf(stderr, "No profiles found: format.xml and profile.xml must stand beside the program.\n");
    application.SetExitCode(1);
  }
}

}  // namespace

// The application object, built before main as the program's one instance.
CvantorelApp theApp(RunMainDialog);

int main() { return theApp.Run(); }
