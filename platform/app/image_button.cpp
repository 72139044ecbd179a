/*
 * Implements the image button's behaviour. The setters store pictures, key colours, colours per
 * state and flags, and most of them call Redraw so that the next Paint shows the change. OnMessage
 * tracks hover with the mouse capture: it takes the capture when the pointer enters and releases
 * it when the pointer leaves with the left button up. SetHover then repaints, and for a
 * transparent face it also invalidates the parent's area under the button so the parent repaints
 * behind it. Paint picks the face colour, picture, edge and caption colour from ShowsIn, focus and
 * the pushed state, then passes the caption to the overridable DrawCaption.
 */
#include "platform/app/image_button.h"

#include "platform/win/windows/input_routing.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window_placement.h"

namespace app {

// Each key colour travels with its picture. Paint later picks the key by which picture it draws,
// so a picture that stands in for an empty one keeps its own key.
void ImageButton::SetBitmaps(win::Bitmap in, std::optional<win::COLORREF> keyIn, win::Bitmap out,
                             std::optional<win::COLORREF> keyOut) {
  in_ = std::move(in);
  out_ = std::move(out);
  key_in_ = keyIn;
  key_out_ = keyOut;
  Redraw();
}

void ImageButton::SetColor(ColorSlot slot, win::COLORREF color, bool repaint) {
  colors_[slot] = color;
  if (repaint) Redraw();
}

void ImageButton::SetTooltipText(const std::string& text) {
  tip_ = text;
  // The tool tip is made on the first call only; each call passes the current text to AddTool on
  // that same tool tip.
  if (!tooltip_) tooltip_ = std::make_unique<ToolTip>();
  tooltip_->AddTool(Handle(), text);
}

std::string ImageButton::TooltipText() const { return tip_; }

void ImageButton::DrawTransparent(bool transparent) {
  transparent_face_ = transparent;
  // Before the window exists only the flag is stored, and WM_CREATE applies the extended style.
  if (IsCreated()) {
    const std::uint32_t ex = win::GetWindowExStyle(Handle());
    win::SetWindowExStyle(Handle(), transparent ? ex | win::WS_EX_TRANSPARENT : ex & ~win::WS_EX_TRANSPARENT);
    Redraw();
  }
}

void ImageButton::SetCheckBoxMode(bool on) {
  check_mode_ = on;
  // An automatic check box: the state has changed when BN_CLICKED arrives.
  if (IsCreated())
    win::SetWindowStyle(Handle(), (Style() & ~BS_TYPEMASK) | (on ? BS_AUTOCHECKBOX : BS_PUSHBUTTON));
}

bool ImageButton::ShowsIn() const {
  // In check-box mode the pushed state plays no part: a checked box always shows "in", an
  // unchecked one only while hovered.
  if (check_mode_) return GetCheck() == BST_CHECKED || hover_;
  return hover_ || IsPushed();
}

void ImageButton::SetHover(bool hover) {
  // Returning early keeps repeated mouse moves from repainting the button and the parent again and
  // again.
  if (hover_ == hover) return;
  hover_ = hover;
  // Nothing of a transparent face is filled, so the parent's area under the button is invalidated
  // with erase and the parent paints the background afresh.
  if (transparent_face_ && ParentHandle()) {
    const win::Rect area = win::GetWindowRectInParent(Handle());
    win::InvalidateRect(ParentHandle(), &area, true);
  }
  Redraw();
}

LResult ImageButton::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  const WindowHandle self = Handle();
  switch (message) {
    case win::WM_CREATE: {
      // The base handler runs first so the window exists before its styles are changed. This is
      // where flags set before creation take effect.
      const LResult result = Button::OnMessage(message, wParam, lParam);
      if (transparent_face_) win::SetWindowExStyle(self, win::GetWindowExStyle(self) | win::WS_EX_TRANSPARENT);
      // This call applies BS_AUTOCHECKBOX now that IsCreated holds.
      if (check_mode_) SetCheckBoxMode(true);
      return result;
    }
    case win::WM_MOUSEMOVE: {
      const bool inside = ClientRect().Contains(win::PointFromParam(lParam));
      const bool pressing = (wParam & win::MK_LBUTTON) != 0;
      // The capture keeps WM_MOUSEMOVE arriving after the pointer has left the client area, and
      // that is how leaving is seen. While the left button is held outside, hover and capture are
      // kept, and WM_LBUTTONUP settles them.
      if (inside && !hover_) {
        SetHover(true);
        if (win::GetCapture() != self) win::SetCapture(self);
      } else if (!inside && hover_ && !pressing) {
        SetHover(false);
        if (win::GetCapture() == self) win::ReleaseCapture();
      }
      return Button::OnMessage(message, wParam, lParam);
    }
    case win::WM_LBUTTONUP: {
      const bool inside = ClientRect().Contains(win::PointFromParam(lParam));
      // The base handler can lead to BN_CLICKED, and the parent may destroy the button in reply,
      // so IsWindow is checked before any further state is touched.
      const LResult result = Button::OnMessage(message, wParam, lParam);
      if (!win::IsWindow(self)) return result;
      // Still over it: keep watching for the pointer leaving.
      if (inside && hover_ && win::GetCapture() != self) win::SetCapture(self);
      if (!inside) SetHover(false);
      return result;
    }
    case win::WM_CAPTURECHANGED:
      // lParam is the window that gains the capture. If another window takes it, hover ends,
      // unless the button is pushed.
      if (static_cast<WindowHandle>(lParam) != self && hover_ && !IsPushed()) SetHover(false);
      return Button::OnMessage(message, wParam, lParam);
    default:
      return Button::OnMessage(message, wParam, lParam);
  }
}

void ImageButton::Paint(win::DeviceContext& dc) {
  const win::Rect client = ClientRect();
  const bool focused = win::GetFocus() == Handle();
  const bool in = ShowsIn();
  dc.SetBkMode(win::BackgroundMode::kTransparent);
  if (!transparent_face_)
    dc.FillRect(client, focused ? colors_[kBackFocus] : in ? colors_[kBackIn] : colors_[kBackOut]);
  // The "in" picture is used when ShowsIn holds and it is not empty; otherwise out_ is used if it
  // is not empty; otherwise in_. For example, with out_ empty and no hover, in_ still shows. If
  // both are empty, nothing is drawn.
  const win::Bitmap& picture = in && !in_.IsEmpty() ? in_ : !out_.IsEmpty() ? out_ : in_;
  const std::optional<win::COLORREF> key = &picture == &in_ ? key_in_ : key_out_;
  if (!picture.IsEmpty()) {
    // The picture is clipped to the client area and centred. For example, a 40x40 picture in a
    // 100x30 client gives w=40 and h=30, drawn at (30,0).
    const int w = std::min(picture.Width(), client.Width());
    const int h = std::min(picture.Height(), client.Height());
    const win::Rect dest = win::Rect::FromSize((client.Width() - w) / 2, (client.Height() - h) / 2, w, h);
    const win::Rect from{0, 0, w, h};
    if (key) dc.TransparentBlt(dest, picture, from, *key);
    else dc.AlphaBlend(dest, picture, from, 255, true);
  }
  // A button that is not flat always gets an edge. A flat one gets an edge only with border_ set,
  // and then the raised edge appears only while hovered. A pushed button gets a sunken edge.
  if (!flat_ || border_) {
    if (IsPushed()) DrawEdge(dc, client, colors::kShadow, colors::kLight);
    else if (!flat_ || hover_) DrawEdge(dc, client, colors::kLight, colors::kShadow);
  }
  dc.SetTextColor(!IsEnabled() ? colors::kGrayText : focused ? colors_[kForeFocus] : in ? colors_[kForeIn] : colors_[kForeOut]);
  // A pushed button's caption moves one pixel right and down, so it looks pressed.
  DrawCaption(dc, IsPushed() ? client.Offset(1, 1) : client);
}

void ImageButton::DrawCaption(win::DeviceContext& dc, const win::Rect& rect) {
  const std::string text = Text();
  if (!text.empty()) dc.DrawText(text, rect, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
}

}  // namespace app
