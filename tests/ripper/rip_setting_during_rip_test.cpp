// The settings panel over the main dialog's logic while a title is ripped:
// the running writer keeps the values its title started with, the change
// reaches the next title.
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/drawing/skin_resources.h"
#include "ripper/rip_setting_dlg.h"
#include "skin/mag_dialog.h"
#include "tests/ripper/rip_dialog_fixture.h"

namespace {

class RipSettingDuringRipTest : public RipDialogTest {
 protected:
  void SetUp() override {
    RipDialogTest::SetUp();
    win::SetSkinFolder(std::string(VELK_RESOURCES_DIR) + "/skin/ripper");
    settings.format = 6;  // Windows Mobile WMV 320x240: WMV or WMV9, bit rates 128 ... 1000
    settings.profile = 0;
  }
  void TearDown() override {
    panel.reset();
    host.DestroyWindow();
    RipDialogTest::TearDown();
  }
  CDlgSetting& OpenPanel() {
    EXPECT_TRUE(host.CreateModeless());
    panel = std::make_unique<CDlgSetting>(host.Handle(), logic->Profile());
    EXPECT_TRUE(panel->CreateModeless(host.Handle()));
    panel->Toggle();
    Pump();
    return *panel;
  }
  void Pick(int code, int index) {
    skin::COptionTreeItemComboBox* row = panel->RowOf(code);
    ASSERT_NE(row, nullptr) << code;
    row->SetCurSel(index);
    row->CommitChanges();
    Pump();
  }
  // Rips the sound title (row 1) from 0:01 to 0:06 and waits for the
  // record writer to open from its first items.
  void StartSoundTitle() {
    list.CheckOnly({1});
    ASSERT_TRUE(logic->SetRowRange(1, {0, 0, 1, 0}, {0, 0, 6, 0}));
    StartQueueAt(1);
    ReachMainTitle();
    ASSERT_TRUE(PumpUntil([&] { return logic->Ripping(); }));
  }
  void FinishTitle() {
    Deliver(0, 25);
    ASSERT_TRUE(PumpUntil([&] { return !encoders.Lines("quendle 0").empty(); }));
    disc->Tick(logic->State().ripEnd.load());
    ASSERT_TRUE(PumpUntil([&] { return !logic->QueueRunning(); }));
  }

  static app::DialogLayout HostLayout() {
    app::DialogLayout layout;
    layout.rect = win::Rect::FromSize(0, 0, 780, 580);
    layout.style = win::WS_POPUP | win::WS_VISIBLE;
    return layout;
  }
  skin::CMagDialog host{HostLayout()};
  std::unique_ptr<CDlgSetting> panel;
};

TEST_F(RipSettingDuringRipTest, AChangeDuringARipReachesTheNextTitleNotTheRunningWriter) {
  OpenAndList();
  OpenPanel();
  // Before the rip: WMV9 at 256 kbit/s, written by the record writer.
  Pick(kOptionVideoCodec, 1);
  Pick(kOptionVideoBitRate, 2);
  ASSERT_EQ(logic->Profile().Settings().videoCodec, "wmv3");
  ASSERT_EQ(logic->Profile().Settings().videoBitRate, 256);

  StartSoundTitle();
  // During the rip, before the writer opened from its first items.
  Pick(kOptionVideoBitRate, 6);
  Pick(kOptionVideoSize, 7);
  EXPECT_EQ(logic->Profile().Settings().videoBitRate, 1000) << "the profile's working values change";
  FinishTitle();
  EXPECT_EQ(encoders.quendleOpen.videoBitRate, 256 * 1024) << "the running writer kept its title's values";
  EXPECT_EQ(encoders.quendleOpen.outputWidth, 320);
  EXPECT_EQ(list.StatusText(1), "Complete");

  // The next title ripped takes the changed values.
  encoders.quendleOpen = {};
  StartSoundTitle();
  FinishTitle();
  EXPECT_EQ(encoders.quendleOpen.videoBitRate, 1000 * 1024);
  EXPECT_EQ(encoders.quendleOpen.outputWidth, 640);
}

}  // namespace
