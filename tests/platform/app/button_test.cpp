/*
 * Tests button controls in a RecordingDialog through simulated clicks and keys. Check boxes of
 * each kind are clicked repeatedly, and their state is read both through Button::GetCheck and
 * through BM_GETCHECK. Automatic radio buttons uncheck only within their WS_GROUP. Space clicks on
 * release, and group boxes and disabled buttons send no commands. RecordingDialog counts
 * notifications per control id.
 */
#include "platform/app/button.h"

#include <gtest/gtest.h>

#include "tests/support/app_fixture.h"

namespace {

using namespace app;

struct CheckCase {
  const char* name;
  std::uint32_t kind;
  std::vector<int> statesAfterClicks;  // after 1, 2, 3 clicks
};

class CheckBoxTest : public AppTest, public ::testing::WithParamInterface<CheckCase> {};

// Every click both steps the state and sends BN_CLICKED, even for a manual box whose state never
// changes.
TEST_P(CheckBoxTest, ClicksStepTheStateAndNotify) {
  const CheckCase& c = GetParam();
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 200, 100}, {{7, "Button", {10, 10, 150, 30}, win::WS_VISIBLE | c.kind, "box"}}));
  ASSERT_TRUE(dialog.CreateModeless());
  auto* box = dynamic_cast<Button*>(dialog.Control(7));
  for (std::size_t i = 0; i < c.statesAfterClicks.size(); ++i) {
    ClickWindow(box->Handle());
    EXPECT_EQ(box->GetCheck(), c.statesAfterClicks[i]) << c.name << " after click " << i + 1;
    // The message route and the class method must report the same state.
    EXPECT_EQ(win::SendMessage(box->Handle(), BM_GETCHECK, 0, 0), c.statesAfterClicks[i]);
  }
  EXPECT_EQ(dialog.CountOf(7, BN_CLICKED), static_cast<int>(c.statesAfterClicks.size()));
}

// auto toggles 1,0,1; manual stays 0 because only the program sets it; auto3 cycles 1,2,0 back to
// unchecked.
INSTANTIATE_TEST_SUITE_P(Kinds, CheckBoxTest,
                         ::testing::Values(CheckCase{"auto", BS_AUTOCHECKBOX, {1, 0, 1}},
                                           CheckCase{"manual", BS_CHECKBOX, {0, 0, 0}},
                                           CheckCase{"auto3", BS_AUTO3STATE, {1, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

class RadioTest : public AppTest {};

TEST_F(RadioTest, AutomaticRadiosUncheckTheirGroupOnly) {
  RecordingDialog dialog;
  const std::uint32_t radio = win::WS_VISIBLE | BS_AUTORADIOBUTTON;
  // WS_GROUP on items 1 and 3 starts two groups, {1,2} and {3,4}.
  dialog.SetLayout(Layout({0, 0, 200, 200}, {
                                                {1, "Button", {10, 10, 150, 30}, radio | win::WS_GROUP, "a1"},
                                                {2, "Button", {10, 30, 150, 50}, radio, "a2"},
                                                {3, "Button", {10, 60, 150, 80}, radio | win::WS_GROUP, "b1"},
                                                {4, "Button", {10, 80, 150, 100}, radio, "b2"},
                                            }));
  ASSERT_TRUE(dialog.CreateModeless());
  auto check = [&](int id) { return dynamic_cast<Button*>(dialog.Control(id))->GetCheck(); };
  // After clicking 1, then 3, then 2, only 1 loses its check, because 3 is in the other group.
  ClickWindow(dialog.Item(1));
  ClickWindow(dialog.Item(3));
  ClickWindow(dialog.Item(2));
  EXPECT_EQ(check(1), BST_UNCHECKED);
  EXPECT_EQ(check(2), BST_CHECKED);
  EXPECT_EQ(check(3), BST_CHECKED) << "another group is left alone";
  EXPECT_EQ(check(4), BST_UNCHECKED);
}

TEST_F(RadioTest, SpaceClicksTheFocusedButton) {
  RecordingDialog dialog;
  // Button 9 is the only tab stop, so it holds the focus without a SetFocus call.
  dialog.SetLayout(Layout({0, 0, 200, 100}, {{9, "Button", {10, 10, 90, 34}, win::WS_VISIBLE | win::WS_TABSTOP, "go"}}));
  ASSERT_TRUE(dialog.CreateModeless());
  win::RouteKey(win::VK_SPACE, true);
  EXPECT_EQ(dialog.CountOf(9, BN_CLICKED), 0) << "the click comes when Space is released";
  win::RouteKey(win::VK_SPACE, false);
  EXPECT_EQ(dialog.CountOf(9, BN_CLICKED), 1);
}

TEST_F(RadioTest, GroupBoxesAndDisabledButtonsTakeNoClicks) {
  RecordingDialog dialog;
  dialog.SetLayout(Layout({0, 0, 300, 200}, {
                                                {1, "Button", {10, 10, 280, 190}, win::WS_VISIBLE | BS_GROUPBOX, "group"},
                                                {2, "Button", {20, 40, 100, 64}, win::WS_VISIBLE | win::WS_DISABLED, "off"},
                                            }));
  ASSERT_TRUE(dialog.CreateModeless());
  // (15, 100) in dialog coordinates lies inside the group box's rectangle but outside button 2, so
  // the click lands on the group box itself.
  Click(At(dialog.Handle(), {15, 100}));
  ClickWindow(dialog.Item(2));
  EXPECT_TRUE(dialog.commands.empty());
}

}  // namespace
