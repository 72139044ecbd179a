/*
 * Handles the Static control's messages and paints it. Hit testing and both click notifications
 * depend on the SS_NOTIFY style bit. Painting fills the background through the WM_CTLCOLORSTATIC
 * answer, greys the text when disabled, and draws it word wrapped across the whole client area.
 */
#include "platform/app/static_control.h"

#include "platform/win/drawing/text_layout.h"

namespace app {

LResult StaticControl::OnMessage(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::WM_NCHITTEST:
      return (Style() & win::SS_NOTIFY) ? win::HTCLIENT : win::HTTRANSPARENT;
    case win::WM_LBUTTONDOWN:
      if (Style() & win::SS_NOTIFY) NotifyParent(STN_CLICKED);
      return 0;
    case win::WM_LBUTTONDBLCLK:
      if (Style() & win::SS_NOTIFY) NotifyParent(STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return Control::OnMessage(message, wParam, lParam);
  }
}

void StaticControl::Paint(win::DeviceContext& dc) {
  PaintBackground(dc, WM_CTLCOLORSTATIC, colors::kFace);
  if (!IsEnabled()) dc.SetTextColor(colors::kGrayText);
  unsigned format = win::DT_WORDBREAK;
  // The low two style bits hold the alignment; any value other than SS_CENTER or SS_RIGHT, SS_LEFT
  // included, leaves the text left aligned.
  switch (Style() & 0x3) {
    case win::SS_CENTER: format |= win::DT_CENTER; break;
    case win::SS_RIGHT: format |= win::DT_RIGHT; break;
    default: break;
  }
  dc.DrawText(Text(), ClientRect(), format);
}

}  // namespace app
