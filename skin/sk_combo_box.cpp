#include "skin/sk_combo_box.h"

#include <algorithm>

#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"
#include "skin/sk_messages.h"

namespace skin {

SkComboBox::SkComboBox()
    : light_(TheSkinTable().comboLightColor),
      dark_(TheSkinTable().comboDarkColor),
      face_(TheSkinTable().comboFace),
      list_bitmap_(TheSkinTable().comboList),
      button_(TheSkinTable().comboButton),
      popup_(TheSkinTable().comboPopup),
      hot_item_(TheSkinTable().comboHotItem),
      scroll_(TheSkinTable().comboScroll),
      layered_(TheSkinTable().layeredWindowEntry) {}

SkComboBox::~SkComboBox() {
  list_.Close();
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool SkComboBox::Create(const ControlSetup& setup) {
  dropped_height_ = setup.rect.Height();
  ControlSetup face = setup;
  face.rect.bottom = face.rect.top + kFaceHeight;
  return CreateControl(*this, "ComboBox", face);
}

int SkComboBox::AddString(const std::string& text) {
  items_.push_back(text);
  return static_cast<int>(items_.size()) - 1;
}

void SkComboBox::ResetContent() {
  list_.Close();
  items_.clear();
  selection_ = -1;
  Repaint();
}

bool SkComboBox::SetCurSel(int index) {
  if (index < -1 || index >= GetCount()) {
    selection_ = -1;
    return false;
  }
  selection_ = index;
  return true;
}

std::string SkComboBox::GetLBText(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return items_[static_cast<std::size_t>(index)];
}

void SkComboBox::SetFont(const win::Font& font) {
  font_ = font;
  Repaint();
}

void SkComboBox::Repaint() {
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, false);
}

void SkComboBox::SetCurSelAndRedraw(int index) {
  if (index != selection_) SetCurSel(index);
  Repaint();
}

void SkComboBox::SelectAndNotify(int index) {
  if (const win::WindowHandle parent = win::GetParent(Handle())) {
    const auto id = static_cast<std::uint16_t>(win::GetDlgCtrlID(Handle()));
    win::PostMessage(parent, win::WM_COMMAND, win::MakeLong(id, CBN_SELCHANGE), static_cast<win::LParam>(Handle()));
  }
  SetCurSelAndRedraw(index);
}

void SkComboBox::ShowDropDown() {
  list_.SetOwner(this, ComboWindow::Look{font_, popup_, list_bitmap_, hot_item_, scroll_, layered_});
  const win::Rect combo = win::GetWindowRect(Handle());
  int width = 0;
  int height = 0;
  list_.MeasureItems(combo.Width(), width, height);
  int x = width > combo.Width() ? combo.right - width : combo.left;
  int y = combo.top + 18;
  const win::Rect screen = win::GetScreenRect();
  if (y + height > screen.bottom - 50) y = y - combo.Height() - height - 2;
  if (x + width > screen.right) x = screen.right - width;
  if (x < 0) x = 0;
  list_.Open(x, y);
}

bool SkComboBox::PreTranslateMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  if (message != win::WM_KEYDOWN) return false;
  const auto key = static_cast<unsigned>(wParam);
  if (key == win::VK_TAB) return false;
  if (list_.IsOpen()) {
    if (key == win::VK_RETURN || key == win::VK_ESCAPE || key == win::VK_UP || key == win::VK_DOWN)
      list_.HandleKey(key);
    return true;
  }
  const int count = GetCount();
  if (key == win::VK_RETURN) {
    ShowDropDown();
  } else if (count > 0 && (key == win::VK_LEFT || key == win::VK_UP)) {
    // With nothing selected the step back lands on the last item.
    SelectAndNotify(selection_ <= 0 ? count - 1 : selection_ - 1);
  } else if (count > 0 && (key == win::VK_RIGHT || key == win::VK_DOWN)) {
    SelectAndNotify(selection_ < 0 || selection_ >= count - 1 ? 0 : selection_ + 1);
  }
  return true;
}

void SkComboBox::OnPaint() {
  win::PaintScope paint(Handle());
  win::DeviceContext& dc = paint.Dc();
  const int w = win::GetClientRect(Handle()).Width();
  const win::Bitmap& face = BitmapOrEmpty(face_);
  const win::Bitmap& button = BitmapOrEmpty(button_);
  if (!face.IsEmpty()) {
    dc.StretchBlt(win::Rect{0, 0, w, face.Height()}, face, win::Rect{0, 0, face.Width(), face.Height()});
    const int button_height = button.IsEmpty() ? face.Height() : button.Height();
    dc.StretchBlt(win::Rect::FromSize(0, 1, 1, button_height - 1), face, win::Rect{0, 0, 1, 1});
    dc.StretchBlt(win::Rect::FromSize(w - 1, 0, 1, button_height), face, win::Rect{0, 0, 1, 1});
  }
  if (!button.IsEmpty()) dc.DrawBitmap(button, {w - button.Width(), 0});
  if (selection_ >= 0) {
    dc.SelectFont(font_);
    dc.SetTextColor(0x000000);
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    dc.IntersectClipRect(win::Rect{0, 0, w - 18, 18});
    dc.TextOut({3, 2}, GetLBText(selection_));
  }
}

win::LResult SkComboBox::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_KEYDOWN:
      if (PreTranslateMessage(message, wParam, lParam)) return 0;
      break;
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT:
      OnPaint();
      return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      win::SetFocus(Handle());
      if (list_.IsOpen())
        list_.Close();
      else
        ShowDropDown();
      return 0;
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONUP:
    case win::WM_MOUSEWHEEL:
      return 0;
    case win::WM_SETFOCUS:
      Repaint();
      return 0;
    case win::WM_KILLFOCUS: {
      const auto gaining = static_cast<win::WindowHandle>(wParam);
      const bool into_list = gaining && win::GetClassName(gaining) == kComboWindowClass;
      if (!into_list && gaining != Handle()) {
        list_.Close();
        Repaint();
      }
      return 0;
    }
    case win::WM_WINDOWPOSCHANGING: {
      // A size given to a combo box is its dropped list's reach; the face
      // keeps its own height.
      auto* pos = reinterpret_cast<win::WindowPos*>(lParam);
      if (pos && !(pos->flags & win::SWP_NOSIZE)) {
        dropped_height_ = pos->cy;
        pos->cy = kFaceHeight;
      }
      break;
    }
    case win::WM_DESTROY:
      list_.Close();
      break;
    default:
      break;
  }
  return Window::WindowProc(message, wParam, lParam);
}

}  // namespace skin
