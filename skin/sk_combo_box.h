#pragma once

#include <string>
#include <vector>

#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/windows/window.h"
#include "skin/combo_window.h"
#include "skin/control_window.h"
#include "skin/skin_table.h"

// A drop-down-list combo box with a skinned face and its own list window.
// Items are added and read as with a combo box; the user's pick reaches
// the parent as WM_COMMAND with CBN_SELCHANGE.

namespace skin {

class SkComboBox : public win::Window {
 public:
  static constexpr int kFaceHeight = 20;

  SkComboBox();
  ~SkComboBox() override;

  // The setup's height is the dropped list's reach, as with a combo box;
  // the window itself is as high as the face.
  bool Create(const ControlSetup& setup);

  // The combo box's item calls.
  int AddString(const std::string& text);
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  int GetCurSel() const { return selection_; }
  bool SetCurSel(int index);
  std::string GetLBText(int index) const;
  int DroppedHeight() const { return dropped_height_; }
  void SetDroppedHeight(int height) { dropped_height_ = height; }
  void SetFont(const win::Font& font);
  const win::Font& GetFont() const { return font_; }

  void SetCurSelAndRedraw(int index);
  // The user's pick; rows built on the combo hear of it here too.
  virtual void SelectAndNotify(int index);
  void ShowDropDown();
  bool IsDroppedDown() const { return list_.IsOpen(); }
  ComboWindow& List() { return list_; }

  bool PreTranslateMessage(win::MessageId message, win::WParam wParam, win::LParam lParam);
  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void OnPaint();
  void Repaint();

  win::COLORREF light_;
  win::COLORREF dark_;
  SharedBitmap face_;
  SharedBitmap list_bitmap_;
  SharedBitmap button_;
  SharedBitmap popup_;
  SharedBitmap hot_item_;
  SharedBitmap scroll_;
  LayeredWindowEntry layered_;
  win::Font font_;
  std::vector<std::string> items_;
  int selection_ = -1;
  int dropped_height_ = 100;
  ComboWindow list_;

  friend class ComboWindow;
};

}  // namespace skin
