#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "engine/device_profiles.h"
#include "engine/product_values.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/ripper_constants.h"
#include "tests/support/temp_folder.h"

// The ripper's profiles on the shipped format.xml and profile.xml, with the
// settings store in a temporary folder under the ripper's key.
class RipProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) previousConfig_ = config;
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    previousProduct_ = RunningProduct();
    InstallProductValues(RipperProductValues());
    SetProfileFolder(VELK_RESOURCES_DIR);
  }
  void TearDown() override {
    SetProfileFolder("");
    InstallProductValues(previousProduct_);
    if (previousConfig_) {
      setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  static std::string Stored(const std::string& name) {
    std::string value;
    if (!win::ReadRegistryString(kRipperSettingsKey, name, value)) return "(missing)";
    return value;
  }
  // A folder of profile files of the test's own.
  void UseProfileFiles(const std::string& format, const std::string& profile) {
    files_.Write("format.xml", format);
    files_.Write("profile.xml", profile);
    SetProfileFolder(files_.Path().string());
  }

  TempFolder config_;
  TempFolder files_;
  std::optional<std::string> previousConfig_;
  ProductValues previousProduct_;
};
