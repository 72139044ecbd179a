#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/wnd.h"
#include "platform/win/messages/modal_loop.h"

// Dialogs built from layouts in code. Modal (DoModal: a nested loop that
// EndDialog ends once the handler that called it has returned) or
// modeless (Create; EndDialog hides). Controls are read and written
// directly through their objects or handles; there is no data exchange.
//
// Keys (PreTranslateMessage, for any window inside the dialog, after the
// focus control and its parents had their say): Tab / Shift+Tab move the
// focus along the WS_TABSTOP controls in layout order; arrows move within a
// WS_GROUP run (checking auto radio buttons); Enter presses the focused
// push button, else the default button (DM_GETDEFID: the first
// BS_DEFPUSHBUTTON, else IDOK); Escape sends IDCANCEL. A control keeps a key
// by answering WM_GETDLGCODE (DLGC_WANTTAB, DLGC_WANTARROWS,
// DLGC_WANTALLKEYS for Enter and Escape).
//
// IDOK and IDCANCEL commands call OnOK / OnCancel unless OnCommand handled
// them; WM_CLOSE sends IDCANCEL.
//
// Stable API.

namespace app {

// One control: class name as registered by the controls ("Button",
// "Static", "Edit", "ComboBox", "ListBox", "msctls_progress32",
// "ScrollBar", "msctls_trackbar32", "SysListView32", "SysTabControl32"),
// rectangle in dialog client pixels, WS_* and class style bits
// (WS_CHILD is added), text.
struct DialogItem {
  int id = 0;
  std::string className;
  win::Rect rect;
  std::uint32_t style = win::WS_VISIBLE;
  std::string text;
  std::uint32_t exStyle = 0;
};

struct DialogLayout {
  std::string caption;
  win::Rect rect;                           // screen, or parent client for WS_CHILD
  std::uint32_t style = win::WS_POPUP;      // WS_VISIBLE: a modeless dialog shows at once
  std::uint32_t exStyle = 0;
  std::optional<win::Font> font;            // handed to each control
  std::vector<DialogItem> items;
};

inline constexpr const char* kDialogClass = "AppDialog";

class Dialog : public Wnd {
 public:
  Dialog() = default;
  explicit Dialog(DialogLayout layout) : layout_(std::move(layout)) {}

  DialogLayout& Layout() { return layout_; }
  void SetLayout(DialogLayout layout) { layout_ = std::move(layout); }

  // Before creation: the control of `id` is made as this object (a
  // subclass of a standard control) instead of a standard one.
  void BindControl(int id, Wnd& control) { bound_[id] = &control; }

  // The owner CreateModeless and DoModal use when given none.
  void SetOwner(WindowHandle owner) { owner_ = owner; }
  WindowHandle Owner() const { return owner_; }

  // Modeless. `owner` is the parent for a WS_CHILD layout.
  bool CreateModeless(WindowHandle owner = 0);
  // Runs until EndDialog; -1 when the dialog could not be made. The owner
  // (its top-level) is disabled meanwhile.
  int DoModal(WindowHandle owner = 0);
  void EndDialog(int result);
  bool IsModal() const { return modal_ != nullptr; }
  int Result() const { return result_; }

  virtual bool OnInitDialog() { return true; }  // true: focus to the first tab stop
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  // Puts the dialog's centre on its owner's (on the screen's when it has
  // none or the owner is out of sight), kept within the screen; as dialogs
  // are placed that their layout does not place. Size and z-order stay.
  void CenterWindow();

  Wnd* Control(int id) const;
  WindowHandle Item(int id) const { return win::GetDlgItem(Handle(), id); }
  int DefaultId() const { return default_id_; }
  void SetDefaultId(int id) { default_id_ = id; }
  // Moves the focus to the next (or previous) tab stop; the focus window.
  WindowHandle NextTabStop(bool previous);

  bool PreTranslateMessage(const win::PostedMessage& message) override;
  // The dialog keys for one key-down; true when used.
  bool HandleDialogKey(const win::PostedMessage& message);

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;

 private:
  bool Build(WindowHandle owner, bool modal);
  std::vector<WindowHandle> Controls() const;
  WindowHandle ChildOf(WindowHandle window) const;
  void PressButton(int id);
  void MoveInGroup(WindowHandle from, bool backwards);

  DialogLayout layout_;
  std::map<int, Wnd*> bound_;
  std::vector<std::unique_ptr<Wnd>> owned_;
  WindowHandle owner_ = 0;
  win::ModalLoop* modal_ = nullptr;
  int result_ = 0;
  int default_id_ = 0;
  // The control that had the keyboard when the dialog was deactivated; it
  // gets it back on reactivation (a pointer-focus desktop deactivates the
  // program each time the pointer crosses the desktop).
  WindowHandle focus_when_inactive_ = 0;
};

}  // namespace app
