#pragma once

#include "platform/com/com_ptr.h"
#include "platform/dshow/base/interfaces.h"

// IVideoWindow handed on whole to the object that keeps the window's
// properties: the graph hands it to its first filter with a window, the DVD
// picture sink to the renderer it draws with. A subclass names the target
// (asked anew on every call, from any thread) and overrides the calls it
// does more for. Without a target a call fails with E_NOINTERFACE.
class CVideoWindowForwarder : public IVideoWindow {
 public:
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT get_WindowStyle(LONG* style) override;
  HRESULT put_Visible(LONG visible) override;
  HRESULT get_Visible(LONG* visible) override;
  HRESULT put_Left(LONG left) override;
  HRESULT get_Left(LONG* left) override;
  HRESULT put_Width(LONG width) override;
  HRESULT get_Width(LONG* width) override;
  HRESULT put_Top(LONG top) override;
  HRESULT get_Top(LONG* top) override;
  HRESULT put_Height(LONG height) override;
  HRESULT get_Height(LONG* height) override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT get_Owner(OAHWND* owner) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT get_MessageDrain(OAHWND* drain) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;

 protected:
  // The keeper of the window's properties now; null when there is none.
  virtual ComPtr<IVideoWindow> VideoWindowTarget() = 0;
};
