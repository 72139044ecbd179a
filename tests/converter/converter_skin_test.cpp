// The converter's pictures and colours for the skin record, loaded from its
// own skin folder as the program loads them at start-up.

#include "converter/converter_skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/drawing/skin_resources.h"

namespace {

// Each test gets a headless 800×600 display to load bitmaps onto. Afterwards the global skin table
// is released before the display is removed, so loaded pictures never outlive their backend.
class ConverterSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_shared<win::HeadlessBackend>(win::Size{800, 600});
    win::SetDisplayBackend(backend_);
  }
  void TearDown() override {
    skin::ReleaseSkinTable();
    win::SetDisplayBackend(nullptr);
  }

  std::shared_ptr<win::HeadlessBackend> backend_;
};

// First checks each combo role's resource number straight from the converter's skin folder, then
// loads the whole record and checks the table it fills.
TEST_F(ConverterSkinTest, ConverterNumbersFillTheComboRolesFromItsOwnSkin) {
  const skin::SkinNumbers& n = kConverterSkinNumbers;
  const struct {
    int number;
    win::Size size;
  } expected[] = {{n.comboFace, {9, 20}},    {n.comboList, {86, 28}},    {n.comboButton, {18, 20}},
                  {n.comboPopup, {143, 28}}, {n.comboHotItem, {86, 28}}, {n.comboScroll, {86, 28}}};
  win::SetSkinFolder(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "converter");
  for (const auto& role : expected) {
    // A zero number would mean the role has no picture. Asserting first stops a zero from being
    // looked up as a resource.
    ASSERT_NE(role.number, 0);
    EXPECT_EQ(win::LoadBitmapResource(role.number).Dimensions(), role.size) << role.number;
  }
  // Loading fills the global table that TheSkinTable returns, and TearDown empties it again.
  ASSERT_TRUE(LoadSkinResources(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "converter"));
  const skin::SkinTable& t = skin::TheSkinTable();
  ASSERT_TRUE(t.comboFace && t.comboButton && t.comboPopup);
  EXPECT_EQ(t.comboButton->Dimensions(), (win::Size{18, 20}));
  EXPECT_EQ(t.comboPopup->Dimensions(), (win::Size{143, 28}));
  // The two combo colours come from the skin as well, as plain 0xRRGGBB-style numbers compared
  // without alpha.
  EXPECT_EQ(t.comboLightColor, 0xFAFAFAu);
  EXPECT_EQ(t.comboDarkColor, 0xDCDCDCu);
  // The roles the converter has no control for stay empty.
  EXPECT_FALSE(t.editFace || t.editSelection || t.progressBack || t.progressFill || t.dialogBand || t.dialogBody);
}

}  // namespace
