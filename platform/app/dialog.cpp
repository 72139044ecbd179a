/*
 * Builds and runs a dialog from its layout. Build creates the dialog window hidden and creates
 * each layout item as a child, using either a control bound to that id or one made by MakeControl
 * and kept in owned_. It then sends the layout font, chooses the default button, calls
 * OnInitDialog, sets the first focus and only then shows the dialog. DoModal wraps Build in a
 * ModalLoop with the owner's top-level disabled, and EndDialog ends that loop or, for a modeless
 * dialog, hides the window. PreTranslateMessage hands key-downs for the dialog and its descendants
 * to HandleDialogKey, which asks the focused control through WM_GETDLGCODE which keys it keeps for
 * itself.
 */
#include "platform/app/dialog.h"

#include <algorithm>
#include <utility>

#include "platform/app/control.h"
#include "platform/app/control_factory.h"
#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"

namespace app {
namespace {

void RegisterDialogClass() {
  static const bool registered = win::RegisterWindowClass(win::WindowClass{kDialogClass, 0, colors::kFace});
  (void)registered;
}

// The high bit of the key state is set while Shift is held down.
bool ShiftDown() { return (win::GetKeyState(win::VK_SHIFT) & 0x8000) != 0; }

// By the control's own style: the dialog itself may not be shown yet.
bool IsTabStop(WindowHandle h) {
  const std::uint32_t style = win::GetWindowStyle(h);
  return (style & win::WS_TABSTOP) && (style & win::WS_VISIBLE) && !(style & win::WS_DISABLED);
}

}  // namespace

bool Dialog::Build(WindowHandle owner, bool modal) {
  // A dialog is built only once per window; calling again while it is created fails.
  if (IsCreated()) return false;
  RegisterControlClasses();
  RegisterDialogClass();
  std::uint32_t style = layout_.style;
  const bool visible = (style & win::WS_VISIBLE) != 0;
  style &= ~win::WS_VISIBLE;  // shown once its controls and OnInitDialog are done
  if (!CreateEx(kDialogClass, layout_.caption, style, layout_.exStyle, layout_.rect, owner)) return false;
  default_id_ = 0;
  for (const DialogItem& item : layout_.items) {
    Wnd* control = nullptr;
    // A control bound to this id is created in place; otherwise a factory-made one is kept in
    // owned_.
    if (auto it = bound_.find(item.id); it != bound_.end()) {
      control = it->second;
    } else {
      owned_.push_back(MakeControl(item.className));
      control = owned_.back().get();
    }
    // An item that fails to create is skipped, and the rest of the layout still builds.
    if (!control->CreateEx(item.className, item.text, item.style | win::WS_CHILD, item.exStyle, item.rect, Handle(),
                           item.id))
      continue;
    if (layout_.font) control->Send(WM_SETFONT, reinterpret_cast<WParam>(&*layout_.font), 0);
    // The first Button item of type BS_DEFPUSHBUTTON becomes the default; the class name is
    // compared case-sensitively here.
    if (!default_id_ && item.className == "Button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      default_id_ = item.id;
  }
  // Without such an item, an existing IDOK control becomes the default.
  if (!default_id_ && Item(IDOK)) default_id_ = IDOK;
  // The handle is saved because OnInitDialog may destroy the dialog; the check after the call
  // returns false in that case.
  const WindowHandle self = Handle();
  const bool focusFirst = OnInitDialog();
  if (!win::IsWindow(self)) return false;
  if (focusFirst) {
    const auto controls = Controls();
    // Focus goes to the first tab stop in layout order, or to the dialog itself when there is
    // none.
    auto first = std::find_if(controls.begin(), controls.end(), IsTabStop);
    win::SetFocus(first != controls.end() ? *first : self);
  }
  // A modeless dialog whose layout lacked WS_VISIBLE stays hidden.
  if (modal || visible) win::ShowWindow(self, win::SW_SHOW);
  return true;
}

bool Dialog::CreateModeless(WindowHandle owner) { return Build(owner ? owner : owner_, false); }

int Dialog::DoModal(WindowHandle owner) {
  if (!owner) owner = owner_;
  win::ModalLoop loop;
  // modal_ is set before Build, so an EndDialog call, even one made from OnInitDialog, reaches the
  // loop instead of hiding the window.
  modal_ = &loop;
  result_ = -1;
  if (!Build(owner, true)) {
    modal_ = nullptr;
    return -1;
  }
  // The owner's top-level takes no input while the dialog runs.
  const WindowHandle ownerTop = owner ? win::GetTopLevel(owner) : 0;
  // True only when this call turned off the owner's input, so an owner that was already disabled
  // is not re-enabled afterwards.
  const bool disabled = ownerTop && win::IsWindowEnabled(ownerTop) && !win::EnableWindow(ownerTop, false);
  const int result = loop.Run();
  modal_ = nullptr;
  if (disabled && win::IsWindow(ownerTop)) win::EnableWindow(ownerTop, true);
  // The window is destroyed before the factory-made control objects are freed.
  DestroyWindow();
  owned_.clear();
  return result;
}

void Dialog::EndDialog(int result) {
  result_ = result;
  if (modal_) {
    modal_->End(result);
    return;
  }
  // A modeless dialog is only hidden, so it keeps its controls and result_.
  if (IsCreated()) win::ShowWindow(Handle(), win::SW_HIDE);
}

void Dialog::CenterWindow() {
  if (!IsCreated()) return;
  const WindowHandle owner = win::GetOwner(Handle());
  const win::Rect screen = win::GetScreenRect();
  const win::Rect over = owner && win::IsWindowVisible(owner) && !win::IsIconic(owner) ? win::GetWindowRect(owner) : screen;
  const win::Rect self = win::GetWindowRect(Handle());
  // Centres the dialog over a visible, non-minimized owner, or else over the screen, then clamps
  // it onto the screen: with a screen 0..1920, an owner at x 1700 with width 400 and a dialog 500
  // wide, x is 1650, clamped to 1420.
  const int x = std::clamp(over.left + (over.Width() - self.Width()) / 2, screen.left,
                           std::max(screen.left, screen.right - self.Width()));
  const int y = std::clamp(over.top + (over.Height() - self.Height()) / 2, screen.top,
                           std::max(screen.top, screen.bottom - self.Height()));
  win::SetWindowPos(Handle(), 0, x, y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

Wnd* Dialog::Control(int id) const { return Wnd::FromHandle(Item(id)); }

std::vector<WindowHandle> Dialog::Controls() const {
  // Top of the z-order first: new children go beneath their elder
  // siblings, so this is the layout order.
  return win::GetChildren(Handle());
}

WindowHandle Dialog::ChildOf(WindowHandle window) const {
  while (window && win::GetParent(window) != Handle()) window = win::GetParent(window);
  return window;
}

WindowHandle Dialog::NextTabStop(bool previous) {
  std::vector<WindowHandle> stops;
  for (WindowHandle h : Controls())
    if (IsTabStop(h)) stops.push_back(h);
  // With no tab stops, the focus stays where it is.
  if (stops.empty()) return win::GetFocus();
  const WindowHandle current = ChildOf(win::GetFocus());
  auto it = std::find(stops.begin(), stops.end(), current);
  std::size_t index;
  if (it == stops.end()) {
    // When the focus is outside the stops, it goes to the first stop, or to the last when moving
    // backwards; otherwise the index wraps, so with three stops, moving back from 0 gives (0 + 2)
    // % 3 = 2.
    index = previous ? stops.size() - 1 : 0;
  } else {
    const std::size_t at = static_cast<std::size_t>(it - stops.begin());
    index = previous ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  }
  win::SetFocus(stops[index]);
  return stops[index];
}

void Dialog::MoveInGroup(WindowHandle from, bool backwards) {
  const auto controls = Controls();
  auto it = std::find(controls.begin(), controls.end(), from);
  if (it == controls.end()) return;
  // The group: from the last WS_GROUP at or before `from` to the next one.
  auto start = it;
  while (start != controls.begin() && !(win::GetWindowStyle(*start) & win::WS_GROUP)) --start;
  auto end = it + 1;
  while (end != controls.end() && !(win::GetWindowStyle(*end) & win::WS_GROUP)) ++end;
  std::vector<WindowHandle> group;
  // Hidden and disabled members are left out; with fewer than two left, or with `from` itself left
  // out, nothing moves.
  for (auto g = start; g != end; ++g)
    if ((win::GetWindowStyle(*g) & win::WS_VISIBLE) && !(win::GetWindowStyle(*g) & win::WS_DISABLED)) group.push_back(*g);
  auto pos = std::find(group.begin(), group.end(), from);
  if (group.size() < 2 || pos == group.end()) return;
  std::size_t at = static_cast<std::size_t>(pos - group.begin());
  at = backwards ? (at + group.size() - 1) % group.size() : (at + 1) % group.size();
  const WindowHandle target = group[at];
  win::SetFocus(target);
  // A radio button is also clicked, so the checked button follows the focus.
  if (win::SendMessage(target, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) win::SendMessage(target, BM_CLICK, 0, 0);
}

void Dialog::PressButton(int id) {
  const WindowHandle button = Item(id);
  // A disabled button ignores the press. An id with no control still sends WM_COMMAND with lParam
  // 0, so Escape and closing reach OnCancel even without a Cancel button.
  if (button && !win::IsWindowEnabled(button)) return;
  win::SendMessage(Handle(), win::WM_COMMAND, CommandParam(id, BN_CLICKED), static_cast<LParam>(button));
}

bool Dialog::HandleDialogKey(const win::PostedMessage& message) {
  const auto key = static_cast<unsigned>(message.wParam);
  const WindowHandle focus = win::GetFocus();
  // The code is 0 when the dialog itself or nothing has the focus, so the dialog then handles
  // every key.
  const LResult code = focus && focus != Handle() ? win::SendMessage(focus, WM_GETDLGCODE, key, 0) : 0;
  switch (key) {
    case win::VK_TAB:
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
      NextTabStop(ShiftDown());
      return true;
    case win::VK_LEFT:
    case win::VK_UP:
    case win::VK_RIGHT:
    case win::VK_DOWN:
      if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return false;
      if (focus && focus != Handle()) MoveInGroup(ChildOf(focus), key == win::VK_LEFT || key == win::VK_UP);
      return true;
    case win::VK_RETURN: {
      if (code & DLGC_WANTALLKEYS) return false;
      // A focused push button is pressed itself instead of the default button.
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        PressButton(win::GetDlgCtrlID(focus));
        return true;
      }
      const auto answer = win::SendMessage(Handle(), DM_GETDEFID, 0, 0);
      // Only the low word of the DM_GETDEFID answer is used as the id; an answer of 0 falls back
      // to IDOK.
      PressButton(answer ? win::LowWord(static_cast<WParam>(answer)) : IDOK);
      return true;
    }
    case win::VK_ESCAPE:
      if (code & DLGC_WANTALLKEYS) return false;
      PressButton(IDCANCEL);
      return true;
    default:
      return false;
  }
}

bool Dialog::PreTranslateMessage(const win::PostedMessage& message) {
  // Only key-downs aimed at the dialog or one of its descendants are considered; a true result
  // reports the key as handled.
  if (message.message != win::WM_KEYDOWN) return false;
  if (message.window != Handle() && !win::IsChild(Handle(), message.window)) return false;
  return HandleDialogKey(message);
}

LResult Dialog::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_COMMAND: {
      const int id = win::LowWord(wParam);
      // The notification code is sign-extended from the high word.
      const int code = static_cast<std::int16_t>(win::HighWord(wParam));
      // When OnCommand handles the command, the default OK and Cancel handling is skipped.
      if (OnCommand(id, code, static_cast<WindowHandle>(lParam))) return 0;
      if (code == BN_CLICKED && id == IDOK) OnOK();
      if (code == BN_CLICKED && id == IDCANCEL) OnCancel();
      return 0;
    }
    case DM_GETDEFID:
      // The id travels in the low word, which is the only part HandleDialogKey reads; an answer of
      // 0 means there is no default.
      return default_id_ ? static_cast<LResult>(win::MakeLong(static_cast<std::uint16_t>(default_id_), 0x534B)) : 0;
    case DM_SETDEFID:
      default_id_ = static_cast<int>(wParam);
      return 1;
    case win::WM_CLOSE:
      // Closing the window goes through the same path as pressing Cancel.
      PressButton(IDCANCEL);
      return 0;
    case win::WM_ACTIVATE: {
      const WindowHandle focus = win::GetFocus();
      if (win::LowWord(wParam) == win::WA_INACTIVE) {
        // On deactivation, the focused child is remembered.
        if (focus && win::IsChild(Handle(), focus)) focus_when_inactive_ = focus;
        return Wnd::OnMessage(message, wParam, lParam);
      }
      const WindowHandle saved = std::exchange(focus_when_inactive_, 0);
      // On activation, the remembered child gets the focus back if it is still in the dialog,
      // visible and enabled, and the focus is not already inside; the base handler is then
      // skipped.
      if (saved && win::IsChild(Handle(), saved) && win::IsWindowVisible(saved) && win::IsWindowEnabled(saved) &&
          !win::IsChild(Handle(), focus)) {
        win::SetFocus(saved);
        return 0;
      }
      return Wnd::OnMessage(message, wParam, lParam);
    }
    default:
      return Wnd::OnMessage(message, wParam, lParam);
  }
}

}  // namespace app
