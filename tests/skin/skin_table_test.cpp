/*
 * Tests filling and releasing the skin table. Colours passed in land in the table's colour fields.
 * A role whose number is 0 stays empty and the fill still succeeds. A number the skin lacks makes
 * the fill report failure, but only that role stays empty. Releasing clears every bitmap. SkinTest
 * has already filled the table in SetUp, so each test here fills or releases over that state.
 */
#include "skin/skin_table.h"

#include <gtest/gtest.h>

#include "tests/skin/skin_fixture.h"

namespace {

using skintest::SkinTest;

TEST_F(SkinTest, TheColorsPassedInAreTheRecordsAndTheFadeEntryIsTheLayers) {
  const skin::SkinColors colors{.comboLight = 0x102030,
                                .comboDark = 0x405060,
                                .editText = 0x708090,
                                .editDisabledText = 0xA0B0C0,
                                .editCaret = 0xD0E0F0};
  ASSERT_TRUE(skin::FillSkinTable(ripper::kRipperSkinNumbers, colors));
  const skin::SkinTable& t = skin::TheSkinTable();
  EXPECT_EQ(t.comboLightColor, 0x102030u);
  EXPECT_EQ(t.comboDarkColor, 0x405060u);
  EXPECT_EQ(t.editTextColor, 0x708090u);
  EXPECT_EQ(t.editDisabledTextColor, 0xA0B0C0u);
  EXPECT_EQ(t.editCaretColor, 0xD0E0F0u);
  // After a fill the layered-window entry is set as well as the colours.
  EXPECT_NE(t.layeredWindowEntry, nullptr);
}

TEST_F(SkinTest, ARoleWithoutANumberStaysEmptyWithoutComplaint) {
  skin::SkinNumbers numbers = ripper::kRipperSkinNumbers;
  // A number of 0 means the role has no picture, and this does not count as a failure.
  numbers.dialogBand = 0;
  numbers.editSelection = 0;
  EXPECT_TRUE(skin::FillSkinTable(numbers, ripper::kRipperSkinColors));
  EXPECT_FALSE(skin::TheSkinTable().dialogBand);
  EXPECT_FALSE(skin::TheSkinTable().editSelection);
  EXPECT_TRUE(skin::TheSkinTable().dialogBody);
}

TEST_F(SkinTest, AMissingNumberIsReportedAndLeavesItsRoleEmpty) {
  skin::SkinNumbers numbers = ripper::kRipperSkinNumbers;
  // 9999 is a number the ripper skin does not provide. The fill returns false, yet progressBack
  // and the other roles are still loaded.
  numbers.progressFill = 9999;
  EXPECT_FALSE(skin::FillSkinTable(numbers, ripper::kRipperSkinColors));
  EXPECT_FALSE(skin::TheSkinTable().progressFill);
  EXPECT_TRUE(skin::TheSkinTable().progressBack);
  // BitmapOrEmpty turns an empty role into an empty bitmap, so callers need not check for null.
  EXPECT_TRUE(skin::BitmapOrEmpty(skin::TheSkinTable().progressFill).IsEmpty());
}

TEST_F(SkinTest, ReleasingLetsEveryPictureGo) {
  skin::ReleaseSkinTable();
  const skin::SkinTable& t = skin::TheSkinTable();
  // All twelve picture roles are empty after ReleaseSkinTable.
  EXPECT_FALSE(t.comboFace || t.comboList || t.comboButton || t.comboPopup || t.comboHotItem || t.comboScroll ||
               t.editFace || t.editSelection || t.progressBack || t.progressFill || t.dialogBand || t.dialogBody);
}

}  // namespace
