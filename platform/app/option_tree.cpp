/*
 * Implements the option tree: an outer OptionTree window that draws a frame and, in a strip at its
 * bottom, the selected item's label and info text, and an inner OptionTreeList child that paints
 * the rows and takes clicks and the wheel. The shown rows are the roots in order, each expanded
 * root group followed by its children. ShownRows rebuilds that list on every call, and RowRect
 * places a row by its index less the scroll top_, so all row geometry follows from it. The tree
 * owns each item through items_, while roots_ and children_ hold plain pointers into them.
 * Committed item changes go to the notify window as WM_NOTIFY.
 */
#include "platform/app/option_tree.h"

#include <algorithm>

#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"

namespace app {

// The rows' window: editors are its children.
class OptionTreeList : public Control {
 public:
  // Holds the tree by reference; the tree owns this window through list_ and resets it in its
  // destructor.
  explicit OptionTreeList(OptionTree& tree) : tree_(tree) {}

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override {
    switch (message) {
      // A click on a group toggles it; on an option it selects the row and, right of the label
      // column, activates its editor unless the row is read-only or the tree disabled. Clicks
      // below the last row do nothing.
      case win::WM_LBUTTONDOWN: {
        const win::Point p = win::PointFromParam(lParam);
        for (OptionTreeItem* row : tree_.ShownRows()) {
          if (!tree_.RowRect(row).Contains(p)) continue;
          if (row->IsGroup()) {
            tree_.Expand(row, !row->IsExpanded());
            return 0;
          }
          tree_.SelectItem(row);
          if (p.x >= tree_.LabelWidth() && !row->IsReadOnly() && tree_.IsEnabled()) row->Activate();
          return 0;
        }
        return 0;
      }
      case win::WM_MOUSEWHEEL: {
        const int rows = static_cast<int>(tree_.ShownRows().size());
        // Each WHEEL_DELTA notch scrolls one row, wheel up toward the top: a delta of 240 moves
        // top_ up by 2, while a delta below one notch divides to 0. The clamp keeps the last page
        // full, and every shown row's Move is called so editors follow their rows.
        const int visible = std::max(1, ClientRect().Height() / tree_.RowHeight());
        tree_.top_ = std::clamp(tree_.top_ - static_cast<std::int16_t>(win::HighWord(wParam)) / win::WHEEL_DELTA, 0,
                                std::max(0, rows - visible));
        for (OptionTreeItem* row : tree_.ShownRows()) row->Move();
        Redraw();
        return 0;
      }
      default:
        return Control::OnMessage(message, wParam, lParam);
    }
  }

  void Paint(win::DeviceContext& dc) override {
    const win::Rect client = ClientRect();
    dc.FillRect(client, colors::kWindow);
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    const int split = tree_.LabelWidth();
    for (OptionTreeItem* row : tree_.ShownRows()) {
      const win::Rect r = tree_.RowRect(row);
      // Rows scrolled above or below the client area are skipped.
      if (r.bottom <= 0 || r.top >= client.bottom) continue;
      if (row->IsGroup()) {
        dc.FillRect(r, colors::kFace);
        // A 9 by 9 box with a horizontal bar; the vertical bar added when collapsed turns it into
        // a plus.
        const win::Rect box = win::Rect::FromSize(4, r.top + (r.Height() - 9) / 2, 9, 9);
        dc.FrameRect(box, win::Brush::Solid(colors::kDarkShadow));
        dc.FillRect(win::Rect{box.left + 2, box.top + 4, box.right - 2, box.top + 5}, colors::kWindowText);
        if (!row->IsExpanded()) dc.FillRect(win::Rect{box.left + 4, box.top + 2, box.left + 5, box.bottom - 2}, colors::kWindowText);
        win::Font bold = tree_.NormalFont();
        bold.weight = win::FW_BOLD;
        dc.SelectFont(bold);
        dc.SetTextColor(colors::kWindowText);
        dc.DrawText(row->Label(), win::Rect{18, r.top, r.right, r.bottom}, win::DT_VCENTER | win::DT_SINGLELINE);
        continue;
      }
      const bool selected = row == tree_.Selected();
      dc.SelectFont(tree_.NormalFont());
      if (selected) dc.FillRect(win::Rect{0, r.top, split, r.bottom}, colors::kHighlight);
      dc.SetTextColor(selected ? colors::kHighlightText : colors::kWindowText);
      dc.DrawText(row->Label(), win::Rect{18, r.top, split - 2, r.bottom},
                  win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS);
      // Grid lines: one along each row's bottom and one at the split between label and value.
      dc.FillRect(win::Rect{0, r.bottom - 1, r.right, r.bottom}, colors::kFace);
      dc.FillRect(win::Rect{split, r.top, split + 1, r.bottom}, colors::kFace);
      // The device context is saved around DrawValue so an item's drawing state does not carry
      // into the next row.
      auto saved = dc.Save();
      row->DrawValue(dc, row->ValueRect());
      dc.Restore(saved);
    }
  }

 private:
  OptionTree& tree_;
};

// Only the outer window repaints, and only when this item is selected, since its info strip shows
// the selected item's text.
void OptionTreeItem::SetInfoText(const std::string& info) {
  info_ = info;
  if (tree_ && tree_->Selected() == this) tree_->Invalidate();
}

// The value area runs from 5 pixels right of the label column to the row's end, inset by 1; it is
// empty when the item has no tree or is not a shown row.
win::Rect OptionTreeItem::ValueRect() const {
  if (!tree_) return {};
  const win::Rect row = tree_->RowRect(this);
  if (row.IsEmpty()) return {};
  return win::Rect{tree_->LabelWidth() + 5, row.top + 1, row.right - 1, row.bottom - 1};
}

// Commit runs before the notification, so the receiver sees the committed state.
void OptionTreeItem::CommitChanges() {
  Commit();
  if (tree_) tree_->ItemChanged(this);
}

OptionTree::OptionTree() : list_(std::make_unique<OptionTreeList>(*this)) {}

// Items are destroyed first, while the list window they are drawn in still exists, then the list,
// then the tree's own window.
OptionTree::~OptionTree() {
  for (auto& item : items_) item->Destroy();
  list_.reset();
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool OptionTree::CreateTree(const win::Rect& rect, WindowHandle parent, int id, std::uint32_t style) {
  // The static local registers both window classes once, on the first CreateTree.
  static const bool registered = [] {
    win::RegisterWindowClass(win::WindowClass{kOptionTreeClass, 0, std::nullopt});
    win::RegisterWindowClass(win::WindowClass{kOptionTreeListClass, 0, std::nullopt});
    return true;
  }();
  (void)registered;
  if (!CreateEx(kOptionTreeClass, "", style | win::WS_CHILD, 0, rect, parent, id)) return false;
  // A notify window set before creation is kept; otherwise the parent receives the notifications.
  if (!notify_) notify_ = parent;
  const win::Rect client = ClientRect();
  // The list is inset 1 pixel for the frame and stops InfoHeight above the bottom, leaving room
  // for the info strip.
  return list_->CreateEx(kOptionTreeListClass, "", win::WS_CHILD | win::WS_VISIBLE, 0,
                         win::Rect{1, 1, client.right - 1, client.bottom - InfoHeight()}, Handle(), 0);
}

WindowHandle OptionTree::ListWindow() const { return list_->Handle(); }

OptionTreeItem* OptionTree::InsertGroup(const std::string& label, const std::string& info) {
  auto group = std::make_unique<OptionTreeItem>();
  group->group_ = true;
  group->SetLabel(label);
  group->SetInfoText(info);
  return InsertItem(std::move(group), nullptr);
}

// Ownership moves into items_; ShownRows lists children only of root groups, so only such a parent
// gives a child a row.
OptionTreeItem* OptionTree::InsertItem(std::unique_ptr<OptionTreeItem> item, OptionTreeItem* parent) {
  OptionTreeItem* raw = item.get();
  raw->tree_ = this;
  raw->parent_ = parent;
  if (parent) parent->children_.push_back(raw);
  else roots_.push_back(raw);
  items_.push_back(std::move(item));
  UpdateLayout();
  return raw;
}

void OptionTree::DeleteAllItems() {
  // Cleared first so no pointer to a destroyed item stays selected; Deselect is not called on it.
  selected_ = nullptr;
  for (auto& item : items_) item->Destroy();
  roots_.clear();
  items_.clear();
  top_ = 0;
  Redraw();
  if (list_->IsCreated()) list_->Invalidate();
}

void OptionTree::Expand(OptionTreeItem* group, bool expand) {
  // A null pointer or a non-group is ignored.
  if (!group || !group->IsGroup()) return;
  group->expanded_ = expand;
  UpdateLayout();
}

void OptionTree::ExpandAll() {
  for (auto& item : items_)
    if (item->IsGroup()) item->expanded_ = true;
  UpdateLayout();
}

void OptionTree::UpdateLayout() {
  // Only options are refreshed; groups have no value to lay out.
  for (auto& item : items_)
    if (!item->IsGroup()) item->Refresh();
  if (list_->IsCreated()) list_->Invalidate();
}

void OptionTree::SelectItem(OptionTreeItem* item) {
  // Reselecting the same item does nothing; the old item is deselected before the new one is
  // selected, and both windows repaint, the tree for the info strip and the list for the
  // highlight.
  if (item == selected_) return;
  if (selected_) selected_->Deselect();
  selected_ = item;
  if (selected_) selected_->Select();
  Invalidate();
  if (list_->IsCreated()) list_->Invalidate();
}

std::vector<OptionTreeItem*> OptionTree::ShownRows() const {
  std::vector<OptionTreeItem*> rows;
  for (OptionTreeItem* root : roots_) {
    rows.push_back(root);
    if (root->IsGroup() && root->IsExpanded())
      for (OptionTreeItem* child : root->Children()) rows.push_back(child);
  }
  return rows;
}

// At least 18 pixels, otherwise the font's height plus 6.
int OptionTree::RowHeight() const {
  win::DeviceContext measure;
  measure.SelectFont(font_);
  return std::max(18, measure.GetTextMetrics().height + 6);
}

// The label column takes 45% of the list's width, for example 135 of 300, and is 0 before the list
// exists.
int OptionTree::LabelWidth() const { return list_->IsCreated() ? list_->ClientRect().Width() * 45 / 100 : 0; }

win::Rect OptionTree::RowRect(const OptionTreeItem* item) const {
  const auto rows = ShownRows();
  auto it = std::find(rows.begin(), rows.end(), item);
  if (it == rows.end() || !list_->IsCreated()) return {};
  // The row's index among the shown rows less top_: the third shown row with top_ 1 and rows 20
  // high starts at y 20. Rows above the top get negative positions rather than an empty rectangle.
  const int index = static_cast<int>(it - rows.begin()) - top_;
  return win::Rect::FromSize(0, index * RowHeight(), list_->ClientRect().Width(), RowHeight());
}

void OptionTree::ItemChanged(OptionTreeItem* item) {
  if (!notify_) return;
  OptionTreeNotify notify;
  notify.item = item;
  notify.header.from = Handle();
  notify.header.id = Id();
  notify.header.code = OT_NOTIFY_ITEMCHANGED;
  // SendMessage returns only after the receiver has handled it; the list then repaints for any
  // value it changed.
  win::SendMessage(notify_, WM_NOTIFY, static_cast<WParam>(notify.header.id), reinterpret_cast<LParam>(&notify));
  if (list_->IsCreated()) list_->Invalidate();
}

LResult OptionTree::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  if (message == win::WM_SIZE && list_->IsCreated()) {
    // WM_SIZE packs the new width in the low word and the height in the high word of lParam.
    const int w = win::LowWord(static_cast<WParam>(lParam));
    const int h = win::HighWord(static_cast<WParam>(lParam));
    win::MoveWindow(list_->Handle(), 1, 1, std::max(0, w - 2), std::max(0, h - InfoHeight()));
    UpdateLayout();
    return 0;
  }
  return Control::OnMessage(message, wParam, lParam);
}

void OptionTree::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  dc.FillRect(client, colors::kFace);
  dc.FrameRect(client, win::Brush::Solid(colors::kShadow));
  // With nothing selected only the frame is drawn; otherwise the bold label takes a 16-pixel line
  // and the info text wraps below it.
  if (!selected_) return;
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  dc.SetTextColor(colors::kWindowText);
  win::Font bold = font_;
  bold.weight = win::FW_BOLD;
  dc.SelectFont(bold);
  const int top = client.bottom - InfoHeight() + 4;
  dc.DrawText(selected_->Label(), win::Rect{6, top, client.right - 6, top + 16}, win::DT_SINGLELINE | win::DT_END_ELLIPSIS);
  dc.SelectFont(font_);
  dc.DrawText(selected_->InfoText(), win::Rect{6, top + 16, client.right - 6, client.bottom - 2},
              win::DT_WORDBREAK | win::DT_END_ELLIPSIS);
}

}  // namespace app
