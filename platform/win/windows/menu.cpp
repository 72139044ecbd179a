/*
 * Builds menus as flat item vectors that link to submenus through shared pointers. The same Menu
 * can be reached from several parents. Lookups by command id search depth first. The popup layout
 * stacks fixed-height rows and measures item texts with their key marks removed.
 */
#include "platform/win/windows/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/win/drawing/device_context.h"

namespace win {
namespace {

// Each '&' that has a following character is dropped and that character kept, so "Mi&nimize" gives
// "Minimize" and "A&&B" gives "A&B". A trailing '&' stays.
std::string WithoutKeyMarks(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown.push_back(text[i]);
  }
  return shown;
}

}  // namespace

void Menu::Append(int id, const std::string& text, unsigned flags) { items_.push_back(Item{id, text, flags, nullptr}); }
void Menu::AppendSeparator() { items_.push_back(Item{0, "", MF_SEPARATOR, nullptr}); }
void Menu::AppendSubmenu(const std::string& text, std::shared_ptr<Menu> submenu) {
  items_.push_back(Item{0, text, MF_POPUP, std::move(submenu)});
}

// Popup and separator items never match an id. The first command item found depth first wins, so a
// duplicate id deeper in the menu is unreachable.
Menu::Item* Menu::Find(int id) {
  for (Item& item : items_) {
    if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id) return &item;
    if (item.submenu)
      if (Item* inner = item.submenu->Find(id)) return inner;
  }
  return nullptr;
}

bool Menu::CheckItem(int id, bool checked) {
  Item* item = Find(id);
  if (!item) return false;
  item->flags = checked ? item->flags | MF_CHECKED : item->flags & ~MF_CHECKED;
  return true;
}

bool Menu::EnableItem(int id, bool enabled) {
  Item* item = Find(id);
  if (!item) return false;
  // Disabling sets only MF_GRAYED, while enabling clears both flags.
  item->flags = enabled ? item->flags & ~(MF_GRAYED | MF_DISABLED) : item->flags | MF_GRAYED;
  return true;
}

std::shared_ptr<Menu> Menu::SubmenuAt(int index) const {
  // Returns null for an index out of range or for an item without a submenu.
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(index)].submenu : nullptr;
}

// Rows start 2 px from the top. For the items [command, separator, command], index 2 gives a top
// of 2+20+7=29 and the rect {2,29,width-2,49}. An index past the end gives the row just below the
// last item.
Rect Menu::ItemRect(int index, int width) const {
  int top = 2;
  for (int i = 0; i < index && i < static_cast<int>(items_.size()); ++i)
    top += (items_[static_cast<std::size_t>(i)].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
  const bool separator =
      index < static_cast<int>(items_.size()) && (items_[static_cast<std::size_t>(index)].flags & MF_SEPARATOR);
  return Rect{2, top, width - 2, top + (separator ? kSeparatorHeight : kItemHeight)};
}

Size Menu::PopupSize() const {
  DeviceContext measure;
  measure.SelectFont(Font{});
  int width = 80;
  // Measured as drawn: a key's mark takes no room.
  for (const Item& item : items_) width = std::max(width, measure.GetTextExtent(WithoutKeyMarks(item.text)).cx + 60);
  // The row past the end starts below the last item. Adding 2 gives the bottom margin, so the
  // three items above make a height of 51.
  const Rect last = ItemRect(static_cast<int>(items_.size()), width);
  return {width, last.top + 2};
}

bool IsSelectableMenuItem(const Menu::Item& item) { return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// "Mi&nimize" gives 'N'. In "A&&B" the pair is skipped, so the result is 0.
char MenuItemKey(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

}  // namespace win
