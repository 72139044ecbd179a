/*
 * Implements the Button control. Mouse capture and Space presses drive a pushed state, and a
 * completed press becomes Click, which updates the check state by kind and notifies the parent.
 * Paint draws each kind from check_, pushed_ and the focus. Radio groups are found among the
 * parent's children as WS_GROUP runs. Owner-drawn buttons send WM_DRAWITEM to the parent, which
 * reflects it back through OnReflected to DrawItem.
 */
#include "platform/app/button.h"

#include <algorithm>

#include "platform/win/windows/input_routing.h"
#include "platform/win/windows/virtual_keys.h"
#include "platform/win/windows/window_placement.h"

namespace app {

bool Button::HasFocus() const { return win::GetFocus() == Handle(); }

// Redraws only on a real change, so a repeated BM_SETCHECK with the same state costs nothing.
void Button::SetCheck(int state) {
  if (check_ == state) return;
  check_ = state;
  Redraw();
}

void Button::SetPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  Redraw();
}

// The group runs from the nearest WS_GROUP window at or before this one up to, but not including,
// the next WS_GROUP sibling. Example: with children A(WS_GROUP) B C D(WS_GROUP), C's run is A, B,
// C. Only automatic radios wrapped by a Button object are unchecked.
void Button::UncheckGroupSiblings() {
  const WindowHandle parent = ParentHandle();
  if (!parent) return;
  const std::vector<WindowHandle> siblings = win::GetChildren(parent);  // creation order
  auto self = std::find(siblings.begin(), siblings.end(), Handle());
  if (self == siblings.end()) return;
  auto start = self;
  while (start != siblings.begin() && !(win::GetWindowStyle(*start) & win::WS_GROUP)) --start;
  auto end = self + 1;
  while (end != siblings.end() && !(win::GetWindowStyle(*end) & win::WS_GROUP)) ++end;
  for (auto it = start; it != end; ++it) {
    if (*it == Handle()) continue;
    auto* other = dynamic_cast<Button*>(Wnd::FromHandle(*it));
    if (other && other->Kind() == BS_AUTORADIOBUTTON) other->SetCheck(BST_UNCHECKED);
  }
}

void Button::Click() {
  switch (Kind()) {
    case BS_AUTOCHECKBOX:
      SetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // With the standard BST values this cycles unchecked, checked, indeterminate, then back to
      // unchecked.
      SetCheck((check_ + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(BST_CHECKED);
      UncheckGroupSiblings();
      break;
    // A group box sends no BN_CLICKED; push buttons and non-automatic boxes and radios only
    // notify.
    case BS_GROUPBOX:
      return;
    default:
      break;
  }
  NotifyParent(BN_CLICKED);
}

LResult Button::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case win::WM_NCHITTEST:
      // HTTRANSPARENT lets clicks over a group box reach the controls it frames.
      return Kind() == BS_GROUPBOX ? win::HTTRANSPARENT : win::HTCLIENT;
    case WM_GETDLGCODE:
      switch (Kind()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      if (Kind() == BS_GROUPBOX) return 0;
      win::SetFocus(self);
      // Taking focus can run handlers that destroy the button, so capture is taken only if the
      // window still exists.
      if (!win::IsWindow(self)) return 0;
      win::SetCapture(self);
      tracking_ = true;
      SetPushed(true);
      return 0;
    case win::WM_MOUSEMOVE:
      // While captured, the pushed look follows the cursor: dragging off releases it and dragging
      // back presses it again.
      if (tracking_) SetPushed(ClientRect().Contains(win::PointFromParam(lParam)));
      return 0;
    case win::WM_LBUTTONUP: {
      if (!tracking_) return 0;
      tracking_ = false;
      // Measured before ReleaseCapture; tracking_ is already false, so any WM_CAPTURECHANGED this
      // causes does nothing.
      const bool inside = ClientRect().Contains(win::PointFromParam(lParam));
      SetPushed(false);
      win::ReleaseCapture();
      if (inside) Click();
      return 0;
    }
    case win::WM_CAPTURECHANGED:
      // lParam names the window gaining capture; losing it to another window cancels the press
      // without a click.
      if (tracking_ && static_cast<WindowHandle>(lParam) != self) {
        tracking_ = false;
        SetPushed(false);
      }
      return 0;
    case win::WM_KEYDOWN:
      if (wParam == win::VK_SPACE && Kind() != BS_GROUPBOX) {
        space_down_ = true;
        SetPushed(true);
      }
      return 0;
    case win::WM_KEYUP:
      // Only a Space press that began on this button clicks.
      if (wParam == win::VK_SPACE && space_down_) {
        space_down_ = false;
        SetPushed(false);
        Click();
      }
      return 0;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      // Losing focus mid-press cancels the Space press, so the later key-up brings no click.
      if (message == win::WM_KILLFOCUS && space_down_) {
        space_down_ = false;
        SetPushed(false);
      }
      Redraw();
      return 0;
    case BM_GETCHECK:
      return check_;
    case BM_SETCHECK:
      SetCheck(static_cast<int>(wParam));
      return 0;
    case BM_GETSTATE:
      // The check state sits in the low bits, with the pushed and focus flags OR-ed in.
      return check_ | (pushed_ ? BST_PUSHED : 0) | (HasFocus() ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // Only the type bits change, so WS_GROUP and BS_LEFTTEXT survive; a non-zero lParam asks for
      // a redraw.
      win::SetWindowStyle(self, (Style() & ~BS_TYPEMASK) | (static_cast<std::uint32_t>(wParam) & BS_TYPEMASK));
      if (lParam) Redraw();
      return 0;
    case BM_CLICK:
      Click();
      return 0;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

bool Button::OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) {
  // Returning false leaves the message to the parent's own handling, both for other messages and
  // when DrawItem declines.
  if (message != WM_DRAWITEM) return false;
  if (!DrawItem(*reinterpret_cast<const DrawItemInfo*>(lParam))) return false;
  result = 1;
  return true;
}

void Button::Paint(win::DeviceContext& dc) {
  switch (Kind()) {
    case BS_OWNERDRAW: {
      DrawItemInfo info;
      info.ctlType = ODT_BUTTON;
      info.ctlId = Id();
      info.item = Handle();
      info.dc = &dc;
      info.rect = ClientRect();
      info.state = (pushed_ ? ODS_SELECTED : 0) | (IsEnabled() ? 0 : ODS_DISABLED) | (HasFocus() ? ODS_FOCUS : 0) |
                   (check_ == BST_CHECKED ? ODS_CHECKED : 0);
      // Sent synchronously, so the stack info stays valid while the parent, or DrawItem through
      // reflection, draws.
      if (ParentHandle()) win::SendMessage(ParentHandle(), WM_DRAWITEM, static_cast<WParam>(Id()), reinterpret_cast<LParam>(&info));
      return;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      PaintCheck(dc, false);
      return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      PaintCheck(dc, true);
      return;
    case BS_GROUPBOX:
      PaintGroup(dc);
      return;
    default:
      PaintPush(dc);
  }
}

void Button::PaintPush(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLORBTN, colors::kFace);
  win::Rect r = ClientRect();
  const bool isDefault = Kind() == BS_DEFPUSHBUTTON;
  // A default button gets an extra one-pixel outer frame, and everything else is drawn one pixel
  // inside it.
  if (isDefault) {
    dc.FrameRect(r, win::Brush::Solid(colors::kWindowText));
    r = r.Inflate(-1, -1);
  }
  if (pushed_) {
    dc.FrameRect(r, win::Brush::Solid(colors::kShadow));
  } else {
    DrawEdge(dc, r, colors::kLight, colors::kDarkShadow);
    DrawEdge(dc, r.Inflate(-1, -1), colors::kFace, colors::kShadow);
  }
  dc.SetTextColor(IsEnabled() ? colors::kWindowText : colors::kGrayText);
  const win::Rect text = pushed_ ? r.Offset(1, 1) : r;
  dc.DrawText(Text(), text, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
  if (HasFocus()) DrawFocusFrame(dc, r.Inflate(-3, -3));
}

void Button::PaintCheck(win::DeviceContext& dc, bool radio) {
  PaintBackground(dc, WM_CTLCOLORSTATIC, colors::kFace);
  const win::Rect client = ClientRect();
  // The box is a 13-pixel square centred vertically: a client height of 21 gives top 4.
  const int box = 13;
  const bool leftText = (Style() & BS_LEFTTEXT) != 0;
  const int top = (client.Height() - box) / 2;
  const win::Rect boxRect = leftText ? win::Rect::FromSize(client.right - box, top, box, box)
                                     : win::Rect::FromSize(0, top, box, box);
  const win::COLORREF fill = pushed_ || !IsEnabled() ? colors::kFace : colors::kWindow;
  if (radio) {
    dc.SelectPen(win::Pen::Solid(colors::kDarkShadow));
    dc.SelectBrush(win::Brush::Solid(fill));
    dc.Ellipse(boxRect);
    if (check_ == BST_CHECKED) {
      dc.SelectPen(win::Pen::Null());
      dc.SelectBrush(win::Brush::Solid(colors::kWindowText));
      dc.Ellipse(boxRect.Inflate(-4, -4));
    }
  } else {
    DrawSunkenBox(dc, boxRect, fill);
    if (check_ == BST_CHECKED) {
      dc.SelectPen(win::Pen::Solid(colors::kWindowText, 2));
      dc.MoveTo({boxRect.left + 3, boxRect.top + 6});
      dc.LineTo({boxRect.left + 5, boxRect.top + 9});
      dc.LineTo({boxRect.left + 10, boxRect.top + 3});
    } else if (check_ == BST_INDETERMINATE) {
      dc.FillRect(boxRect.Inflate(-3, -3), colors::kShadow);
    }
  }
  const win::Rect text = leftText ? win::Rect{0, 0, client.right - box - 4, client.bottom}
                                  : win::Rect{box + 4, 0, client.right, client.bottom};
  if (!IsEnabled()) dc.SetTextColor(colors::kGrayText);
  dc.DrawText(Text(), text, win::DT_VCENTER | win::DT_SINGLELINE | (leftText ? win::DT_RIGHT : 0));
  if (HasFocus()) {
    win::Rect measure = text;
    // DT_CALCRECT only measures, so the focus frame hugs the caption: height h is centred like the
    // text and the right edge is clipped to the text area.
    dc.DrawText(Text(), measure, win::DT_CALCRECT | win::DT_SINGLELINE);
    const int h = measure.Height();
    DrawFocusFrame(dc, win::Rect{text.left - 1, (client.Height() - h) / 2 - 1,
                                 std::min(text.right, measure.right) + 1, (client.Height() + h) / 2 + 1});
  }
}

void Button::PaintGroup(win::DeviceContext& dc) {
  dc.SetTextColor(colors::kWindowText);
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  const win::Rect client = ClientRect();
  const std::string text = Text();
  const win::Size extent = dc.GetTextExtent(text.empty() ? " " : text);
  // The frame starts half a text line down, so its top edge runs through the middle of the
  // caption.
  const int top = extent.cy / 2;
  const win::Rect frame{client.left, top, client.right, client.bottom};
  // The caption gap spans x 8 to 8 + width + 4 and is clipped out while the edges are drawn. An
  // empty caption is measured as a space for its height but leaves no gap.
  win::Rect gap{8, 0, text.empty() ? 8 : 8 + extent.cx + 4, extent.cy};
  auto saved = dc.Save();
  dc.ExcludeClipRect(gap);
  DrawEdge(dc, frame, colors::kShadow, colors::kLight);
  DrawEdge(dc, frame.Inflate(-1, -1), colors::kLight, colors::kShadow);
  // Restoring drops the excluded gap before the caption is drawn into it at x 10.
  dc.Restore(saved);
  if (!IsEnabled()) dc.SetTextColor(colors::kGrayText);
  if (!text.empty()) dc.TextOut({10, 0}, text);
}

}  // namespace app
