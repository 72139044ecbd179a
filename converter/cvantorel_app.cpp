#include "converter/cvantorel_app.h"

#include "converter/app_config.h"
#include "converter/converter_skin.h"
#include "converter/product_constants.h"
#include "companions/message_box_courier.h"
#include "skin/skin_table.h"

ConverterStartUp ConverterStartUp::Defaults() { return {BuiltInMakerSite(), ConverterSkinFolder()}; }

CvantorelApp::CvantorelApp(MainDialogRun runMainDialog, ConverterStartUp startUp)
    : Application(ProductName), run_main_dialog_(std::move(runMainDialog)), start_up_(std::move(startUp)) {}

bool CvantorelApp::InitInstance() {
  InstallProductValues(ConverterProductValues());
  MakerSiteInUse = ConverterSite(start_up_.site);
  LoadAppConfig();
  AppTitle = std::string(ProductName) + " " + VersionInUse;
  LoadSkinResources(start_up_.skinFolder);

  // Boxes from other threads (the update check's offer) run here while the
  // main window lives; once it is gone they are refused, so no thread the
  // exit waits for hangs on one.
  MessageBoxCourier courier;
  if (run_main_dialog_) run_main_dialog_(*this);
  return false;
}

int CvantorelApp::ExitInstance() {
  skin::ReleaseSkinTable();
  return Application::ExitInstance();
}
