/*
 * Draws a drop-down combo box from skin bitmaps and replaces its list with a ComboWindow that it
 * places on screen and opens or closes. Keys reach HandleKey either from PreTranslateMessage or as
 * a sent WM_KEYDOWN. Arrows step the selection with wrap-around and post CBN_SELCHANGE, Return
 * opens the list, and while the list is open only Return, Escape and the vertical arrows are
 * passed to it. Clicks toggle the list, losing focus closes it unless focus moves into a
 * ComboWindow, and any item change closes it so the next opening measures again.
 */
#include "skin/sk_combo_box.h"

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

SkComboBox::SkComboBox()
    : light_(TheSkinTable().comboLightColor),
      dark_(TheSkinTable().comboDarkColor),
      face_(TheSkinTable().comboFace),
      list_bitmap_(TheSkinTable().comboList),
      button_(TheSkinTable().comboButton),
      popup_bitmap_(TheSkinTable().comboPopup),
      hot_item_(TheSkinTable().comboHotItem),
      scroll_(TheSkinTable().comboScroll),
      layered_(TheSkinTable().layeredWindowEntry) {}

// The list is closed both here and on WM_DESTROY, so whichever comes first takes it down.
SkComboBox::~SkComboBox() { list_.Close(); }

bool SkComboBox::Create(const ControlSetup& setup) { return CreateControl(*this, app::kComboBoxClass, setup); }

void SkComboBox::SetCurSelAndRedraw(int index) {
  if (index != GetCurSel()) SetCurSel(index);
  Invalidate(false);
}

void SkComboBox::SelectAndNotify(int index) {
  // The notice is posted before the selection is set, so the parent handles it only after this
  // call has made the change.
  if (const WindowHandle parent = ParentHandle())
    win::PostMessage(parent, win::WM_COMMAND, app::CommandParam(Id(), app::CBN_SELCHANGE), static_cast<LParam>(Handle()));
  SetCurSelAndRedraw(index);
}

void SkComboBox::OnItemsChanged() {
  list_.Close();
  Invalidate(false);
}

void SkComboBox::ShowDropDown(bool show) {
  if (show == list_.IsOpen()) return;
  if (!show) {
    list_.Close();
    Invalidate(false);
    return;
  }
  OpenList();
}

void SkComboBox::OpenList() {
  // The look is handed over at every opening, so a font set since the last opening takes effect.
  list_.SetOwner(this, ComboWindow::Look{GetFont(), popup_bitmap_, list_bitmap_, hot_item_, scroll_, layered_});
  const win::Rect combo = win::GetWindowRect(Handle());
  int width = 0;
  int height = 0;
  list_.MeasureItems(combo.Width(), width, height);
  // A list wider than the combo is aligned to its right edge. For a combo spanning 200 to 300 and
  // a list 150 wide, x = 300 - 150 = 150.
  int x = width > combo.Width() ? combo.right - width : combo.left;
  // The list starts 18 pixels below the combo's top, the same height Paint clips its text to.
  int y = combo.top + 18;
  const win::Rect screen = win::GetScreenRect();
  // When the list would reach within 50 pixels of the screen bottom, it goes above the combo with
  // a 2-pixel gap. The two clamps after this keep it within the screen horizontally.
  if (y + height > screen.bottom - 50) y = y - combo.Height() - height - 2;
  if (x + width > screen.right) x = screen.right - width;
  if (x < 0) x = 0;
  list_.Open(x, y);
}

bool SkComboBox::HandleKey(unsigned key) {
  if (key == win::VK_TAB) return false;
  if (list_.IsOpen()) {
    // Every other key, Tab aside, is swallowed while the list is open.
    if (key == win::VK_RETURN || key == win::VK_ESCAPE || key == win::VK_UP || key == win::VK_DOWN)
      list_.HandleKey(key);
    return true;
  }
  const int count = GetCount();
  const int selection = GetCurSel();
  if (key == win::VK_RETURN) {
    ShowDropDown(true);
  } else if (count > 0 && (key == win::VK_LEFT || key == win::VK_UP)) {
    // With nothing selected the step back lands on the last item.
    SelectAndNotify(selection <= 0 ? count - 1 : selection - 1);
  } else if (count > 0 && (key == win::VK_RIGHT || key == win::VK_DOWN)) {
    // Stepping past the last item, or stepping from no selection, wraps to the first item.
    SelectAndNotify(selection < 0 || selection >= count - 1 ? 0 : selection + 1);
  }
  return true;
}

bool SkComboBox::PreTranslateMessage(const win::PostedMessage& message) {
  if (message.message != win::WM_KEYDOWN || message.window != Handle()) return false;
  return HandleKey(static_cast<unsigned>(message.wParam));
}

void SkComboBox::Paint(win::DeviceContext& dc) {
  const int w = ClientRect().Width();
  const win::Bitmap& face = BitmapOrEmpty(face_);
  const win::Bitmap& button = BitmapOrEmpty(button_);
  if (!face.IsEmpty()) {
    dc.StretchBlt(win::Rect{0, 0, w, face.Height()}, face, win::Rect{0, 0, face.Width(), face.Height()});
    const int button_height = button.IsEmpty() ? face.Height() : button.Height();
    // The face's top-left pixel is stretched into one-pixel columns at the left and right edges,
    // over the button's height, or over the face's height when there is no button.
    dc.StretchBlt(win::Rect::FromSize(0, 1, 1, button_height - 1), face, win::Rect{0, 0, 1, 1});
    dc.StretchBlt(win::Rect::FromSize(w - 1, 0, 1, button_height), face, win::Rect{0, 0, 1, 1});
  }
  if (!button.IsEmpty()) dc.DrawBitmap(button, {w - button.Width(), 0});
  if (GetCurSel() >= 0) {
    dc.SetTextColor(0x000000);
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    // The text is kept 18 pixels clear of the right edge, where the button sits, and within the
    // top 18 rows.
    dc.IntersectClipRect(win::Rect{0, 0, w - 18, 18});
    dc.TextOut({3, 2}, GetItemText(GetCurSel()));
  }
}

LResult SkComboBox::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case win::WM_KEYDOWN:
      // Keys that came without the pre-translation (sent, not routed).
      HandleKey(static_cast<unsigned>(wParam));
      return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      // Setting focus runs other handlers, so the window is checked to still exist before the list
      // is touched.
      if (win::GetFocus() != self) win::SetFocus(self);
      if (!win::IsWindow(self)) return 0;
      ShowDropDown(!list_.IsOpen());
      return 0;
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONUP:
    case win::WM_MOUSEWHEEL:
      // These are swallowed here, so they never reach the base combo box.
      return 0;
    case win::WM_SETFOCUS:
      Invalidate(false);
      NotifyParent(app::CBN_SETFOCUS);
      return 0;
    case win::WM_KILLFOCUS: {
      // Focus going into a skinned list (ours) keeps it open.
      const auto gaining = static_cast<WindowHandle>(wParam);
      // A null handle means focus went to no window. The class-name test matches any skinned list
      // window, not only this control's own.
      const bool into_list = gaining && win::GetClassName(gaining) == kComboWindowClass;
      if (!into_list && gaining != self) ShowDropDown(false);
      Invalidate(false);
      NotifyParent(app::CBN_KILLFOCUS);
      return 0;
    }
    case win::WM_DESTROY:
      list_.Close();
      return ComboBox::OnMessage(message, wParam, lParam);
    default:
      return ComboBox::OnMessage(message, wParam, lParam);
  }
}

}  // namespace skin
