// The ripper's pictures and colours for the skin record, loaded from its
// own skin folder as the program loads them at start-up.

#include "ripper/ripper_skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/drawing/skin_resources.h"

namespace {

// Each test draws on an 800x600 headless display. TearDown frees the ripper's skin before the
// backend is removed.
class RipperSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_shared<win::HeadlessBackend>(win::Size{800, 600});
    win::SetDisplayBackend(backend_);
  }
  void TearDown() override {
    ripper::FreeSkinResources();
    win::SetDisplayBackend(nullptr);
  }

  std::shared_ptr<win::HeadlessBackend> backend_;
};

TEST_F(RipperSkinTest, RipperNumbersFillEveryRoleWithPicturesOfTheirDrawnSizes) {
  ASSERT_TRUE(ripper::LoadSkinResources(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "ripper"));
  const skin::SkinTable& t = skin::TheSkinTable();
  struct Role {
    const skin::SharedBitmap& bitmap;
    win::Size size;
  };
  // Each role's picture and the width and height it must have when loaded from the ripper skin
  // folder.
  const Role roles[] = {{t.comboFace, {9, 20}},    {t.comboList, {86, 28}},   {t.comboButton, {18, 20}},
                        {t.comboPopup, {143, 28}}, {t.comboHotItem, {86, 28}}, {t.comboScroll, {86, 28}},
                        {t.progressBack, {2, 12}}, {t.progressFill, {2, 12}}, {t.editFace, {9, 20}}};
  for (const Role& role : roles) {
    ASSERT_TRUE(role.bitmap);
    EXPECT_EQ(role.bitmap->Dimensions(), role.size);
  }
  EXPECT_TRUE(t.editSelection && t.dialogBand && t.dialogBody);
  // The combo's light and dark colours come from the same load as the pictures.
  EXPECT_EQ(t.comboLightColor, 0xFAFAFAu);
  EXPECT_EQ(t.comboDarkColor, 0xDCDCDCu);
  EXPECT_NE(t.layeredWindowEntry, nullptr);
  // Freeing clears the skin table's pictures, so they test false; TearDown frees again afterwards.
  ripper::FreeSkinResources();
  EXPECT_FALSE(t.comboFace || t.dialogBody) << "let go at exit";
}

}  // namespace
