#include "skin/skin_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/skin/skin_fixture.h"

namespace {

using skintest::SkinTest;

TEST_F(SkinTest, RipperNumbersFillEveryRoleWithPicturesOfTheirDrawnSizes) {
  const skin::SkinTable& t = skin::TheSkinTable();
  struct Role {
    const skin::SharedBitmap& bitmap;
    win::Size size;
  };
  const Role roles[] = {{t.comboFace, {9, 20}},    {t.comboList, {86, 28}},   {t.comboButton, {18, 20}},
                        {t.comboPopup, {143, 28}}, {t.comboHotItem, {86, 28}}, {t.comboScroll, {86, 28}},
                        {t.progressBack, {2, 12}}, {t.progressFill, {2, 12}}, {t.editFace, {9, 20}}};
  for (const Role& role : roles) {
    ASSERT_TRUE(role.bitmap);
    EXPECT_EQ(role.bitmap->Dimensions(), role.size);
  }
  EXPECT_EQ(t.comboLightColor, 0xFAFAFAu);
  EXPECT_EQ(t.comboDarkColor, 0xDCDCDCu);
  EXPECT_NE(t.layeredWindowEntry, nullptr);
}

TEST_F(SkinTest, ConverterNumbersFillTheComboRolesFromItsOwnSkin) {
  const skin::SkinNumbers& n = skin::kConverterSkinNumbers;
  const struct {
    int number;
    win::Size size;
  } expected[] = {{n.comboFace, {9, 20}},    {n.comboList, {86, 28}},    {n.comboButton, {18, 20}},
                  {n.comboPopup, {143, 28}}, {n.comboHotItem, {86, 28}}, {n.comboScroll, {86, 28}}};
  win::SetSkinFolder(std::filesystem::path(VELK_RESOURCES_DIR) / "skin" / "converter");
  for (const auto& role : expected) {
    ASSERT_NE(role.number, 0);
    EXPECT_EQ(win::LoadBitmapResource(role.number).Dimensions(), role.size) << role.number;
  }
  ASSERT_TRUE(skin::FillSkinTable(n));
  const skin::SkinTable& t = skin::TheSkinTable();
  ASSERT_TRUE(t.comboFace && t.comboButton && t.comboPopup);
  EXPECT_EQ(t.comboButton->Dimensions(), (win::Size{18, 20}));
  EXPECT_EQ(t.comboPopup->Dimensions(), (win::Size{143, 28}));
  // The roles the converter has no control for stay empty.
  EXPECT_FALSE(t.editFace || t.editSelection || t.progressBack || t.progressFill || t.dialogBand || t.dialogBody);
}

TEST_F(SkinTest, AMissingNumberIsReportedAndLeavesItsRoleEmpty) {
  skin::SkinNumbers numbers = skin::kRipperSkinNumbers;
  numbers.progressFill = 9999;
  EXPECT_FALSE(skin::FillSkinTable(numbers));
  EXPECT_FALSE(skin::TheSkinTable().progressFill);
  EXPECT_TRUE(skin::TheSkinTable().progressBack);
  EXPECT_TRUE(skin::BitmapOrEmpty(skin::TheSkinTable().progressFill).IsEmpty());
}

}  // namespace
