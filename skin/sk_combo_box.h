#pragma once

#include <string>

#include "platform/app/combo_box.h"
#include "platform/win/drawing/drawing_tools.h"
#include "skin/combo_window.h"
#include "skin/control_window.h"
#include "skin/skin_table.h"

// A drop-down-list combo box with a skinned face and a list window of its
// own (ComboWindow) in place of the combo box's: the items, the selection
// and the dropped height stay the combo box's, read and written with its
// calls; ShowDropDown and IsDropped (and so CB_SHOWDROPDOWN and
// CB_GETDROPPEDSTATE) act on the skinned list. The keys are taken in
// PreTranslateMessage, before the dialog's, all but Tab. The user's pick is
// posted to the parent as WM_COMMAND with CBN_SELCHANGE; selecting from
// code tells nobody. Construct it after the skin record is filled. UI
// thread.

namespace skin {

class SkComboBox : public app::ComboBox {
 public:
  SkComboBox();
  ~SkComboBox() override;

  // The setup's height is the dropped list's reach, as with a combo box;
  // the window itself is as high as the face.
  bool Create(const ControlSetup& setup);

  // Selects the index when it differs from the selection; repaints.
  void SetCurSelAndRedraw(int index);
  // The user's pick: posts CBN_SELCHANGE, then SetCurSelAndRedraw.
  void SelectAndNotify(int index);
  // Opens the skinned list below (or above) the face, or closes it.
  void ShowDropDown(bool show) override;
  bool IsDropped() const override { return list_.IsOpen(); }
  ComboWindow& List() { return list_; }

  bool PreTranslateMessage(const win::PostedMessage& message) override;

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
  // The list is measured when it opens: a change of items closes it.
  void OnItemsChanged() override;

 private:
  // Key-down handling; false for the keys left to the dialog.
  bool HandleKey(unsigned key);
  void OpenList();

  win::COLORREF light_;
  win::COLORREF dark_;
  SharedBitmap face_;
  SharedBitmap list_bitmap_;
  SharedBitmap button_;
  SharedBitmap popup_bitmap_;
  SharedBitmap hot_item_;
  SharedBitmap scroll_;
  LayeredWindowEntry layered_;
  ComboWindow list_;

  friend class ComboWindow;
};

}  // namespace skin
