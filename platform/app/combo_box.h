#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/control.h"

// Class "ComboBox" as a drop-down list (CBS_DROPDOWNLIST; CBS_DROPDOWN
// behaves the same: no typing into the face). The height given at
// creation or by SetWindowPos is the face plus its list, as with the
// system's control: the window keeps the face height and the rest is the
// dropped height (CB_GETDROPPEDCONTROLRECT).
//
// Items: CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
// CB_GETCOUNT, CB_GETLBTEXT(LEN), CB_SETITEMDATA/GETITEMDATA; selection:
// CB_SETCURSEL / CB_GETCURSEL (no notification), the window text is the
// selected item's text; items and a selection made before the window
// exists carry over into it. The user: a click on the face opens or closes the
// list popup (a top-level window of class "ComboLBox"); a click on an item
// picks it; Up/Down/Home/End on the closed face select directly; F4 or
// Alt+Down opens; with the list open Up/Down move the highlight, Enter
// picks, Escape closes. A pick that changes the selection sends
// CBN_SELCHANGE; every pick CBN_SELENDOK; opening CBN_DROPDOWN, closing
// CBN_CLOSEUP. Losing the focus closes the list.
//
// A subclass with a list of its own overrides ShowDropDown and IsDropped
// (the messages and the keys then reach its list) and hears of item
// changes through OnItemsChanged. Stable API.

namespace app {

inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kComboListClass = "ComboLBox";

class ComboListPopup;

class ComboBox : public Control {
 public:
  ComboBox();
  ~ComboBox() override;

  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::string GetItemText(int index) const;
  int GetCurSel() const { return selected_; }
  int SetCurSel(int index);
  virtual bool IsDropped() const;
  virtual void ShowDropDown(bool show);
  int FaceHeight() const { return face_height_; }
  // Below the face.
  int DroppedHeight() const { return dropped_height_; }
  // The face and its list as given at creation (CB_GETDROPPEDCONTROLRECT),
  // screen coordinates.
  win::Rect GetDroppedControlRect() const;

  // Picks an item as the user does: selects, notifies.
  void PickItem(int index);

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;
  // Items were added, removed or cleared.
  virtual void OnItemsChanged();

 private:
  friend class ComboListPopup;
  struct Item {
    std::string text;
    std::uintptr_t data = 0;
  };
  void UpdateText();
  bool KeyDown(unsigned key);

  std::vector<Item> items_;
  int selected_ = -1;
  int face_height_ = 20;
  int dropped_height_ = 100;
  std::unique_ptr<ComboListPopup> popup_;
};

}  // namespace app
