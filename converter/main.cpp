// Quorvix, the batch video converter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "converter/cvantorel_app.h"
#include "converter/program_companions.h"
#include "platform/win/backend/display_backend.h"

namespace {

// A real display unless VELK_DISPLAY=headless asks for none: without one
// the program has nothing to show, and says so.
bool OpenDisplay() {
  const char* asked = std::getenv("VELK_DISPLAY");
  const win::DisplayKind kind =
      asked && std::strcmp(asked, "headless") == 0 ? win::DisplayKind::kHeadless : win::DisplayKind::kSdl;
  std::string error;
  if (win::InitDisplay(kind, error)) return true;
  std::fprintf(stderr, "Quorvix: cannot show its window: %s.\n", error.c_str());
  return false;
}

}  // namespace

// The application object, built before main as the program's one instance.
CvantorelApp theApp(RunConverterMainDialog);

int main() {
  if (!OpenDisplay()) return 1;
  return theApp.Run();
}
