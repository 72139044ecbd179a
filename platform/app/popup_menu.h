#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/wnd.h"

// Popup menus: items with a command id and text, separators, check marks,
// disabled items and submenus. TrackPopupMenu shows the menu at a screen
// point and runs a nested loop until the user picks an item (its id) or
// cancels (0: a click outside, Escape). Mouse: hovering an item highlights
// it and opens its submenu; a click on an enabled item picks it. Keys:
// Up/Down move, Right opens a submenu, Left and Escape close one level,
// Enter picks. Without TPM_RETURNCMD the pick is posted to the owner as
// WM_COMMAND and the answer is nonzero when something was picked.
// Stable API.

namespace app {

inline constexpr unsigned MF_STRING = 0x0;
inline constexpr unsigned MF_GRAYED = 0x1;
inline constexpr unsigned MF_DISABLED = 0x2;
inline constexpr unsigned MF_CHECKED = 0x8;
inline constexpr unsigned MF_POPUP = 0x10;
inline constexpr unsigned MF_SEPARATOR = 0x800;
inline constexpr unsigned TPM_LEFTALIGN = 0x0;
inline constexpr unsigned TPM_RIGHTBUTTON = 0x2;
inline constexpr unsigned TPM_RETURNCMD = 0x100;

inline constexpr const char* kMenuClass = "AppMenu";

class Menu {
 public:
  struct Item {
    int id = 0;
    std::string text;
    unsigned flags = MF_STRING;
    std::shared_ptr<Menu> submenu;
  };

  void Append(int id, const std::string& text, unsigned flags = MF_STRING);
  void AppendSeparator();
  void AppendSubmenu(const std::string& text, std::shared_ptr<Menu> submenu);
  bool CheckItem(int id, bool checked);  // by command id, submenus included
  bool EnableItem(int id, bool enabled);
  void Clear() { items_.clear(); }
  const std::vector<Item>& Items() const { return items_; }
  std::vector<Item>& Items() { return items_; }
  std::shared_ptr<Menu> SubmenuAt(int index) const;

  // Layout of the menu's popup, client coordinates.
  static constexpr int kItemHeight = 20;
  static constexpr int kSeparatorHeight = 7;
  win::Rect ItemRect(int index, int width) const;
  win::Size PopupSize() const;

 private:
  Item* Find(int id);
  std::vector<Item> items_;
};

int TrackPopupMenu(const Menu& menu, unsigned flags, win::Point screen, WindowHandle owner);

}  // namespace app
