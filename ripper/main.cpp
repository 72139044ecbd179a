// Zennard, the DVD ripper.
#include <cstdio>

#include "ripper/mirrendal_app.h"

namespace {

// Until the main window stands, the program starts, reads and writes back
// its settings, loads its skin, says where rips would go and ends.
void RunMainDialog(CmirrendalApp& application) {
  const RipperSettings& settings = application.Settings();
  std::printf("%s: rips go to %s (format %d, profile %d)\n", application.ProgramTitle().c_str(),
              settings.outPath.c_str(), settings.currentFormat, settings.currentProfile);
}

}  // namespace

// The application object, built before main as the program's one instance.
CmirrendalApp theApp(RunMainDialog);

int main() { return theApp.Run(); }
