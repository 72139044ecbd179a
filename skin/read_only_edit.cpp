#include "skin/read_only_edit.h"

#include "platform/win/drawing/paint.h"
#include "platform/win/drawing/text_layout.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

CReadOnlyEdit::~CReadOnlyEdit() {
  if (IsCreated()) win::DestroyWindow(Handle());
}

bool CReadOnlyEdit::Create(const ControlSetup& setup) { return CreateControl(*this, "Edit", SeeThrough(setup)); }

void CReadOnlyEdit::Repaint() {
  if (IsCreated()) win::InvalidateRect(Handle(), nullptr, true);
}

void CReadOnlyEdit::SetTextColor(win::COLORREF color) {
  text_color_ = color;
  Repaint();
}

void CReadOnlyEdit::SetBackColor(win::COLORREF color) {
  back_color_ = color;
  back_brush_ = win::Brush::Solid(color);
  Repaint();
}

std::optional<win::Brush> CReadOnlyEdit::CtlColor(win::DeviceContext& dc) const {
  dc.SetTextColor(text_color_);
  dc.SetBkColor(back_color_);
  return back_brush_;
}

win::LResult CReadOnlyEdit::WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_PAINT: {
      win::PaintScope paint(Handle());
      win::DeviceContext& dc = paint.Dc();
      const win::Rect client = win::GetClientRect(Handle());
      dc.SelectFont(font_);
      dc.SetBkMode(win::BackgroundMode::kTransparent);
      if (const auto brush = CtlColor(dc)) dc.FillRect(client, *brush);
      else dc.SetTextColor(0x000000);
      dc.DrawText(win::GetWindowText(Handle()), client.Inflate(-1, -1), win::DT_LEFT | win::DT_NOPREFIX);
      return 0;
    }
    case win::WM_SETTEXT: {
      const win::LResult result = Window::WindowProc(message, wParam, lParam);
      Repaint();
      return result;
    }
    default:
      return Window::WindowProc(message, wParam, lParam);
  }
}

}  // namespace skin
