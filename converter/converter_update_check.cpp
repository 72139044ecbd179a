/*
 * Builds the converter's update-check request from the values start-up has already set, and hands
 * it to a checker that is returned only when its Start succeeds.
 */
#include "converter/converter_update_check.h"

#include "converter/product_constants.h"
#include "companions/web_world.h"

UpdateCheckRequest ConverterUpdateCheckRequest() {
  UpdateCheckRequest request;
  request.productName = ProductName;
  // A version in use left empty by start-up falls back to the built-in product version.
  request.versionInUse = VersionInUse.empty() ? std::string(ProductVersion) : VersionInUse;
  request.site = MakerSiteInUse;
  request.limits = CWebWorld::DefaultLimits();
  return request;
}

std::unique_ptr<UpdateChecker> StartConverterUpdateCheck(UpdateChecker::OpenPageFn openPage) {
  auto checker = std::make_unique<UpdateChecker>(ConverterUpdateCheckRequest(), std::move(openPage));
  if (!checker->Start()) return nullptr;
  return checker;
}
