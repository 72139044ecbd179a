/*
 * Forwards each IVideoWindow property and position call unchanged to the object VideoWindowTarget
 * returns, fetched anew on each call. With no target every call returns E_NOINTERFACE and writes
 * none of its out-parameters.
 */
#include "platform/dshow/base/video_window_forwarder.h"

// Expands to a declaration and a return, so it must be the whole body of each method. The ComPtr
// holds the target for the length of the call.
#define FORWARD(call)                                    \
  const ComPtr<IVideoWindow> target = VideoWindowTarget(); \
  return target ? target->call : E_NOINTERFACE;

HRESULT CVideoWindowForwarder::put_WindowStyle(LONG style) { FORWARD(put_WindowStyle(style)) }
HRESULT CVideoWindowForwarder::get_WindowStyle(LONG* style) { FORWARD(get_WindowStyle(style)) }
HRESULT CVideoWindowForwarder::put_Visible(LONG visible) { FORWARD(put_Visible(visible)) }
HRESULT CVideoWindowForwarder::get_Visible(LONG* visible) { FORWARD(get_Visible(visible)) }
HRESULT CVideoWindowForwarder::put_Left(LONG left) { FORWARD(put_Left(left)) }
HRESULT CVideoWindowForwarder::get_Left(LONG* left) { FORWARD(get_Left(left)) }
HRESULT CVideoWindowForwarder::put_Width(LONG width) { FORWARD(put_Width(width)) }
HRESULT CVideoWindowForwarder::get_Width(LONG* width) { FORWARD(get_Width(width)) }
HRESULT CVideoWindowForwarder::put_Top(LONG top) { FORWARD(put_Top(top)) }
HRESULT CVideoWindowForwarder::get_Top(LONG* top) { FORWARD(get_Top(top)) }
HRESULT CVideoWindowForwarder::put_Height(LONG height) { FORWARD(put_Height(height)) }
HRESULT CVideoWindowForwarder::get_Height(LONG* height) { FORWARD(get_Height(height)) }
HRESULT CVideoWindowForwarder::put_Owner(OAHWND owner) { FORWARD(put_Owner(owner)) }
HRESULT CVideoWindowForwarder::get_Owner(OAHWND* owner) { FORWARD(get_Owner(owner)) }
HRESULT CVideoWindowForwarder::put_MessageDrain(OAHWND drain) { FORWARD(put_MessageDrain(drain)) }
HRESULT CVideoWindowForwarder::get_MessageDrain(OAHWND* drain) { FORWARD(get_MessageDrain(drain)) }
// Forwarded as one call rather than four put_ calls, so the target receives all four values at
// once.
HRESULT CVideoWindowForwarder::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  FORWARD(SetWindowPosition(left, top, width, height))
}
HRESULT CVideoWindowForwarder::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  FORWARD(GetWindowPosition(left, top, width, height))
}

#undef FORWARD
