#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/control.h"

// The option-tree kit: a list of labelled rows, each with a value column
// and an in-place editor, under groups that expand and collapse; below the
// list, the selected row's label and information text. The tree owns its
// rows. A row whose value changed tells the tree's notify window with
// WM_NOTIFY, code OT_NOTIFY_ITEMCHANGED (OptionTreeNotify, the tree's id).
//
// Row operations the tree calls (OptionTreeItem's virtuals, in the kit's
// order): DrawValue (paint the value), Activate (a click in the value
// column), Refresh (layout changed), Move (rows moved), Commit, Destroy
// (row removed), Deselect (another row selected), Select.
// Stable API.

namespace app {

inline constexpr int OT_NOTIFY_ITEMCHANGED = -1105;
inline constexpr const char* kOptionTreeClass = "AppOptionTree";
inline constexpr const char* kOptionTreeListClass = "AppOptionTreeList";

class OptionTree;
class OptionTreeItem;

struct OptionTreeNotify {
  NotifyHeader header;
  OptionTreeItem* item = nullptr;
};

class OptionTreeItem {
 public:
  virtual ~OptionTreeItem() = default;

  virtual void DrawValue(win::DeviceContext& dc, const win::Rect& value) {}
  virtual void Activate() {}
  virtual void Refresh() {}
  virtual void Move() {}
  virtual void Commit() {}
  virtual void Destroy() {}
  virtual void Deselect() {}
  virtual void Select() {}

  OptionTree* Tree() const { return tree_; }
  const std::string& Label() const { return label_; }
  void SetLabel(const std::string& label) { label_ = label; }
  const std::string& InfoText() const { return info_; }
  void SetInfoText(const std::string& info);
  int RowId() const { return row_id_; }
  void SetRowId(int id) { row_id_ = id; }
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool readOnly) { read_only_ = readOnly; }
  bool IsGroup() const { return group_; }
  bool IsExpanded() const { return expanded_; }
  OptionTreeItem* Parent() const { return parent_; }
  const std::vector<OptionTreeItem*>& Children() const { return children_; }
  win::COLORREF TextColor() const { return text_color_; }
  win::COLORREF BackColor() const { return back_color_; }
  // The value column of the row, in the list window's client coordinates
  // (empty while the row is not shown).
  win::Rect ValueRect() const;
  // Tells the tree's owner that the value changed.
  void CommitChanges();

 private:
  friend class OptionTree;
  OptionTree* tree_ = nullptr;
  OptionTreeItem* parent_ = nullptr;
  std::vector<OptionTreeItem*> children_;
  std::string label_;
  std::string info_;
  int row_id_ = 0;
  bool read_only_ = false;
  bool group_ = false;
  bool expanded_ = false;
  win::COLORREF text_color_ = win::RGB(0, 0, 0);
  win::COLORREF back_color_ = win::RGB(255, 255, 255);
};

class OptionTreeList;

class OptionTree : public Control {
 public:
  OptionTree();
  ~OptionTree() override;

  bool CreateTree(const win::Rect& rect, WindowHandle parent, int id,
                  std::uint32_t style = win::WS_VISIBLE | win::WS_TABSTOP);
  void SetNotify(WindowHandle window) { notify_ = window; }
  WindowHandle ListWindow() const;
  const win::Font& NormalFont() const { return font_; }

  OptionTreeItem* InsertGroup(const std::string& label, const std::string& info);
  // Adds the row under `parent` (a group, or none for the top); the tree
  // takes it.
  OptionTreeItem* InsertItem(std::unique_ptr<OptionTreeItem> item, OptionTreeItem* parent);
  void DeleteAllItems();
  void Expand(OptionTreeItem* group, bool expand);
  void ExpandAll();
  void SelectItem(OptionTreeItem* item);
  OptionTreeItem* Selected() const { return selected_; }
  // Rows shown now, top to bottom.
  std::vector<OptionTreeItem*> ShownRows() const;
  int RowHeight() const;
  win::Rect RowRect(const OptionTreeItem* item) const;  // list coordinates
  int LabelWidth() const;
  void ItemChanged(OptionTreeItem* item);
  // Re-places every row's editor (Refresh) and repaints.
  void UpdateLayout();

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  friend class OptionTreeList;
  int InfoHeight() const { return 40; }

  std::unique_ptr<OptionTreeList> list_;
  std::vector<std::unique_ptr<OptionTreeItem>> items_;
  std::vector<OptionTreeItem*> roots_;
  OptionTreeItem* selected_ = nullptr;
  WindowHandle notify_ = 0;
  int top_ = 0;
};

}  // namespace app
