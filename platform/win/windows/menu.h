#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/drawing/geometry.h"

// A menu's items: command items with an id and a text ("&x" marks x as the
// item's key), separators, check marks, disabled items and submenus. What
// a menu holds, and the layout of the popup that shows it; showing and
// tracking one is the dialog framework's (platform/app/popup_menu.h). The
// window layer keeps one per top-level window as its system menu
// (system_menu.h). Plain data, used on the thread that owns the windows.

namespace win {

inline constexpr unsigned MF_STRING = 0x0;
inline constexpr unsigned MF_GRAYED = 0x1;
inline constexpr unsigned MF_DISABLED = 0x2;
inline constexpr unsigned MF_CHECKED = 0x8;
inline constexpr unsigned MF_POPUP = 0x10;
inline constexpr unsigned MF_SEPARATOR = 0x800;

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
  // The command item of that id, submenus included; null when none.

  // Layout of the menu's popup, client coordinates.
  static constexpr int kItemHeight = 20;
  static constexpr int kSeparatorHeight = 7;
  Rect ItemRect(int index, int width) const;
  Size PopupSize() const;

 private:
  Item* Find(int id);
  std::vector<Item> items_;
};

// Whether the item can be chosen: not a separator, not disabled.
bool IsSelectableMenuItem(const Menu::Item& item);
// The item's key: the upper-case character after a single '&' ("&&" is a
// plain '&'), 0 when it has none.
char MenuItemKey(const std::string& text);

}  // namespace win
