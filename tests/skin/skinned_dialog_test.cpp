// Skinned controls bound into a docking dialog's layout, as the programs'
// main dialogs and panels hold them: the framework's dialog keys, message
// map and modal run reach through them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/app/control_messages.h"
#include "platform/win/windows/virtual_keys.h"
#include "skin/mag_dialog.h"
#include "skin/read_only_edit.h"
#include "skin/sk_combo_box.h"
#include "skin/sk_edit.h"
#include "skin/sk_group_box.h"
#include "skin/sk_progress_ctrl.h"
#include "skin/sk_static.h"
#include "tests/skin/skin_fixture.h"

namespace {

using namespace win;
using skin::CMagDialog;

// Tests a CMagDialog panel whose layout items are bound to skinned controls. Binding replaces the
// layout's plain controls. The group box gets its group kind and takes over its caption, the edit
// starts empty, the progress loses its border, and the combo gets its face height. With an edit or
// combo focused, that control handles Return, Escape and the arrows, and only Tab moves the focus.
// A combo selection change reaches MapCommand, which can end a modal run with a code. A modal host
// moving carries a companion panel along at its side. The enum gives the items the ids 11 to 16.
enum : int { kLabel = 11, kGroup, kEdit, kCombo, kProgress, kTime };
// kStop marks an item as visible and in the tab order.
constexpr std::uint32_t kStop = WS_VISIBLE | WS_TABSTOP;

// The group item is given as a push button with a tab stop, yet after binding it reports
// BS_GROUPBOX and does not take the first focus. The edit's "ignored" text ends up empty. The
// combo's rectangle spans 50 to 170, and its dropped list is 120 tall.
app::DialogLayout PanelLayout(const std::string& label) {
  app::DialogLayout layout;
  layout.rect = Rect{100, 100, 400, 300};
  layout.style = WS_POPUP | WS_VISIBLE;
  layout.items = {
      {kGroup, "Button", {5, 5, 295, 150}, kStop | app::BS_PUSHBUTTON, "Range"},
      {kLabel, "Static", {10, 20, 200, 40}, WS_VISIBLE, label},
      {kEdit, "Edit", {10, 50, 130, 70}, kStop, "ignored"},
      {kCombo, "ComboBox", {140, 50, 280, 170}, kStop | app::CBS_DROPDOWNLIST, ""},
      {kProgress, "msctls_progress32", {10, 80, 280, 92}, WS_VISIBLE | WS_BORDER, ""},
      {kTime, "Edit", {10, 100, 130, 120}, WS_VISIBLE, "00:01:00"},
      {app::IDOK, "Button", {140, 160, 210, 184}, kStop | app::BS_DEFPUSHBUTTON, "OK"},
      {app::IDCANCEL, "Button", {220, 160, 290, 184}, kStop, "Cancel"},
  };
  return layout;
}

// A panel of skinned controls; `init` runs at the end of OnInitDialog.
class Panel : public CMagDialog {
 public:
  // The controls are bound in the constructor, before the window exists, so creation hands each
  // layout item to its skinned control. 130 is the id that TemplateId reports.
  explicit Panel(const std::string& label = "Start") : CMagDialog(PanelLayout(label), 130) {
    BindControl(kGroup, group);
    BindControl(kLabel, label_);
    BindControl(kEdit, edit);
    BindControl(kCombo, combo);
    BindControl(kProgress, progress);
    BindControl(kTime, time);
  }
  const skin::SkStatic& Label() const { return label_; }

  std::function<void()> init;
  skin::SkGroupBox group;
  skin::SkEdit edit;
  skin::SkComboBox combo;
  skin::SkProgressCtrl progress;
  skin::CReadOnlyEdit time;

 protected:
  bool OnInitDialog() override {
    // The list is filled in OnInitDialog, once the combo has its window. init runs afterwards, so
    // it can post messages that rely on these three items.
    for (const char* item : {"DVD", "VCD", "MP4"}) combo.AddString(item);
    if (init) init();
    return true;
  }

 private:
  skin::SkStatic label_;
};

class SkinnedDialogTest : public skintest::SkinTest {
 protected:
  static void Key(unsigned key) {
    RouteKey(key, true);
    RouteKey(key, false);
  }
};

TEST_F(SkinnedDialogTest, BoundControlsAreTheSkinnedOnesAndTakeTheirWindowsOver) {
  Panel panel(std::string(300, 'x'));
  ASSERT_TRUE(panel.CreateModeless());
  EXPECT_EQ(panel.TemplateId(), 130);
  EXPECT_EQ(panel.Control(kCombo), &panel.combo);
  EXPECT_EQ(panel.Control(kEdit), &panel.edit);
  // The 300-character label is cut to kMaxTakenText when the control takes its window over.
  EXPECT_EQ(panel.Label().GetLine(0).size(), skin::SkStatic::kMaxTakenText);
  EXPECT_NE(GetWindowExStyle(panel.Item(kLabel)) & WS_EX_TRANSPARENT, 0u);
  EXPECT_EQ(panel.group.Caption(), "Range");
  EXPECT_EQ(GetWindowText(panel.group.Handle()), "");
  EXPECT_EQ(panel.group.Kind(), app::BS_GROUPBOX);
  EXPECT_EQ(panel.edit.GetText(), "");
  EXPECT_EQ(GetWindowStyle(panel.progress.Handle()) & WS_BORDER, 0u);
  EXPECT_FALSE(panel.time.IsReadOnly()) << "the colour edit edits unless its style says read-only";
  EXPECT_EQ(panel.time.GetText(), "00:01:00");
  EXPECT_EQ(GetWindowRect(panel.combo.Handle()).Height(), panel.combo.FaceHeight());
  // The dropped list keeps the layout height, 170 - 50 = 120. The face itself is resized to
  // FaceHeight.
  EXPECT_EQ(panel.combo.GetDroppedControlRect().Height(), 120);
  EXPECT_EQ(panel.DefaultId(), app::IDOK);
}

TEST_F(SkinnedDialogTest, DialogKeysGoPastTheSkinnedControlsOnlyWithTab) {
  Panel panel;
  int picks = 0;
  panel.MapCommand(kCombo, app::CBN_SELCHANGE, [&] { ++picks; });
  ASSERT_TRUE(panel.CreateModeless());
  // The group box is no tab stop: the edit starts with the focus.
  ASSERT_EQ(GetFocus(), panel.edit.Handle());
  // The digits and the decimal key reach the edit as 1.5. The Return and Escape that follow are
  // used by the edit and do not close the panel.
  Key('1');
  Key(VK_DECIMAL);
  Key('5');
  Key(VK_RETURN);  // the edit's key: no OK
  Key(VK_ESCAPE);  // nor Cancel
  EXPECT_EQ(panel.edit.GetText(), "1.5");
  EXPECT_TRUE(IsWindowVisible(panel.Handle()));

  Key(VK_TAB);
  ASSERT_EQ(GetFocus(), panel.combo.Handle());
  // From no selection, the first Down picks item 0 and the second picks item 1. Each pick posts a
  // CBN_SELCHANGE, so Pump must run before the count reaches 2.
  Key(VK_DOWN);  // steps the selection, not the focus
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), panel.combo.Handle());
  EXPECT_EQ(panel.combo.GetCurSel(), 1);
  Pump();
  EXPECT_EQ(picks, 2) << "the posted picks reach the dialog's message map";
  Key(VK_RETURN);  // opens the list instead of pressing OK
  EXPECT_TRUE(panel.combo.IsDropped());
  Key(VK_ESCAPE);  // closes it instead of cancelling
  EXPECT_FALSE(panel.combo.IsDropped());
  EXPECT_TRUE(IsWindowVisible(panel.Handle()));

  // The tab order is edit, combo, OK, Cancel, then back to edit. Shift+Tab from the edit lands on
  // Cancel, where Escape ends the panel.
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), panel.Item(app::IDOK));
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), panel.edit.Handle()) << "round the tab stops";
  RouteKey(VK_SHIFT, true);
  Key(VK_TAB);
  RouteKey(VK_SHIFT, false);
  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(panel.Handle())) << "Escape on Cancel ends the modeless panel";
}

TEST_F(SkinnedDialogTest, AModalRunEndsFromASkinnedControlsNotification) {
  Panel panel;
  panel.MapCommand(kCombo, app::CBN_SELCHANGE, [&] { panel.EndDialog(40 + panel.combo.GetCurSel()); });
  // init posts rather than acting, so the key arrives only once DoModal's loop is running.
  panel.init = [&] { panel.Post(WM_USER + 20, 0, 0); };
  panel.MapMessage(WM_USER + 20, [&](WParam, LParam) -> LResult {
    SetFocus(panel.combo.Handle());
    // Up from no selection picks index 2, so the handler ends the run with 40 + 2 = 42.
    Key(VK_UP);  // from no selection to the last item
    return 0;
  });
  EXPECT_EQ(panel.DoModal(dialog_.Handle()), 42);
  EXPECT_FALSE(panel.IsCreated());
  EXPECT_TRUE(IsWindowEnabled(dialog_.Handle())) << "the owner is enabled again";
}

TEST_F(SkinnedDialogTest, AModalHostCarriesItsModelessCompanion) {
  Panel host;
  Panel panel;
  // The companion is 200 by 200 and stays hidden until init shows it.
  panel.Layout().rect = Rect{600, 100, 800, 300};
  panel.Layout().style = WS_POPUP;
  Rect carried;
  host.init = [&] {
    ASSERT_TRUE(panel.CreateModeless(host.Handle()));
    // The panel is attached to the host's right side and accepts any side as its host, so moving
    // the host moves it too.
    host.AddCompanion(&panel, true, CMagDialog::kRight);
    panel.SetHost(CMagDialog::kAnySide, &host);
    ShowWindow(panel.Handle(), SW_SHOW);
    host.Post(WM_USER + 21, 0, 0);
  };
  host.MapMessage(WM_USER + 21, [&](WParam, LParam) -> LResult {
    Rect to{130, 140, 430, 340};
    // WM_MOVING is sent before the move itself, with the host's new rectangle 130,140 to 430,340.
    SendMessage(host.Handle(), WM_MOVING, 0, reinterpret_cast<LParam>(&to));
    SetWindowPos(host.Handle(), 0, to.left, to.top, to.Width(), to.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    carried = GetWindowRect(panel.Handle());
    host.EndDialog(app::IDOK);
    return 0;
  });
  EXPECT_EQ(host.DoModal(), app::IDOK);
  // The panel keeps its 200 by 200 size and sits against the host's new right edge: left 430, top
  // 140, so right 630 and bottom 340.
  EXPECT_EQ(carried, (Rect{430, 140, 630, 340}));
  EXPECT_TRUE(panel.Attached());
}

}  // namespace
