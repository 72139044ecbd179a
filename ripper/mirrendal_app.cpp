#include "ripper/mirrendal_app.h"

#include "companions/message_box_courier.h"
#include "engine/product_values.h"
#include "ripper/ripper_constants.h"
#include "ripper/ripper_skin.h"

RipperStartUp RipperStartUp::Defaults() { return {RipperBuiltInSite(), ripper::RipperSkinFolder()}; }

CmirrendalApp::CmirrendalApp(MainDialogRun runMainDialog, RipperStartUp startUp)
    : Application(kRipperProductName), run_main_dialog_(std::move(runMainDialog)), start_up_(std::move(startUp)) {}

CmirrendalApp* CmirrendalApp::Current() { return dynamic_cast<CmirrendalApp*>(app::Application::Current()); }

void CmirrendalApp::LoadSettings() {
  settings_ = LoadRipperSettings(site_);
  SavePathInUse = settings_.outPath;
}

bool CmirrendalApp::InitInstance() {
  InstallProductValues(RipperProductValues());
  site_ = RipperSite(start_up_.site);
  ripper::LoadSkinResources(start_up_.skinFolder);
  LoadSettings();
  program_title_ = std::string(kRipperProductName) + " " + settings_.version;
  AppTitle = program_title_;

  // Boxes from other threads run here while the main window lives; once it
  // is gone they are refused, so no thread the exit waits for hangs on one.
  MessageBoxCourier courier;
  if (run_main_dialog_) run_main_dialog_(*this);
  return false;
}

int CmirrendalApp::ExitInstance() {
  ripper::FreeSkinResources();
  return Application::ExitInstance();
}
