/*
 * Colours an edit control from its own text and background settings. It answers the parent's
 * reflected colour query with its brush and paints with the same colours. Until a background
 * colour is set, painting asks the parent for colours instead.
 */
#include "skin/read_only_edit.h"

#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_tree.h"

namespace skin {

bool CReadOnlyEdit::Create(const ControlSetup& setup) { return CreateControl(*this, app::kEditClass, setup); }

void CReadOnlyEdit::PreSubclassWindow() { MakeSeeThrough(Handle()); }

void CReadOnlyEdit::SetTextColor(win::COLORREF color) {
  text_color_ = color;
  Redraw();
}

void CReadOnlyEdit::SetBackColor(win::COLORREF color) {
  back_color_ = color;
  // The brush is rebuilt on every background change. Whether it exists is what switches both the
  // reflected answer and Paint from the parent's colours to the control's own.
  back_brush_ = win::Brush::Solid(color);
  Redraw();
}

std::optional<win::Brush> CReadOnlyEdit::CtlColor(win::DeviceContext& dc) const {
  dc.SetTextColor(text_color_);
  dc.SetBkColor(back_color_);
  return back_brush_;
}

bool CReadOnlyEdit::OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) {
  if (app::IsCtlColorMessage(message) && wParam && back_brush_) {
    CtlColor(*reinterpret_cast<win::DeviceContext*>(wParam));
    // The answer is the address of the stored brush, not of the copy CtlColor returns.
    result = reinterpret_cast<LResult>(&*back_brush_);
    return true;
  }
  return Edit::OnReflected(message, wParam, lParam, result);
}

void CReadOnlyEdit::Paint(win::DeviceContext& dc) {
  // Its own colours first; without a background of its own, the parent's
  // answer (a parent that reflects asks this control first, the same).
  const win::Brush* brush = back_brush_ ? &*back_brush_ : nullptr;
  if (brush) {
    dc.SetBkMode(win::BackgroundMode::kTransparent);
    CtlColor(dc);
  } else {
    brush = QueryColors(dc, app::WM_CTLCOLORSTATIC, text_color_);
  }
  // A hollow brush, or none from the parent, leaves the background unfilled so the parent's
  // picture shows through.
  if (brush && !brush->IsHollow()) dc.FillRect(ClientRect(), *brush);
  PaintText(dc);
}

}  // namespace skin
