/*
 * Checks that the update-check request is built from the globals for the site and the version in
 * use, and that no check starts without a site. The fixture saves both globals before each test
 * and restores them after, so overwriting them leaves later tests unaffected.
 */
#include "converter/converter_update_check.h"

#include <gtest/gtest.h>

#include "converter/product_constants.h"

namespace {

class ConverterUpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSite_ = MakerSiteInUse;
    savedVersion_ = VersionInUse;
  }
  void TearDown() override {
    MakerSiteInUse = savedSite_;
    VersionInUse = savedVersion_;
  }
  MakerSite savedSite_;
  std::string savedVersion_;
};

TEST_F(ConverterUpdateCheckTest, AsksTheSiteInUseForTheProductsEntry) {
  const std::string site = "http://127.0.0.1:8080";
  MakerSiteInUse = ConverterSite(site);
  VersionInUse = "5.4.2";
  const UpdateCheckRequest request = ConverterUpdateCheckRequest();
  EXPECT_EQ(request.productName, "Velk Video Converter");
  EXPECT_EQ(request.versionInUse, "5.4.2");
  EXPECT_EQ(request.site.UpdateInfo(), site + "/softinfo.ini");
  EXPECT_EQ(request.site.DownloadPage(), site + InstallerPath);
}

TEST_F(ConverterUpdateCheckTest, NoSiteNoCheck) {
  MakerSiteInUse = ConverterSite("");
  // An empty site makes StartConverterUpdateCheck return null.
  EXPECT_EQ(StartConverterUpdateCheck([](const std::string&) {}), nullptr);
}

}  // namespace
