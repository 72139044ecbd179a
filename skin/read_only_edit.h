#pragma once

#include <optional>

#include "platform/app/edit.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/drawing_tools.h"
#include "skin/control_window.h"

// An edit control that shows its text in its own colours. It edits as any
// edit does (its style decides: ES_READONLY keeps it for display, ES_NUMBER
// takes digits only); the name is the kit's. Until a background colour is
// set, the parent's colours stay in force, and where the parent gives no
// background its picture shows through. The caret and typed text take the
// text colour. UI thread.

namespace skin {

class CReadOnlyEdit : public app::Edit {
 public:
  CReadOnlyEdit() = default;

  bool Create(const ControlSetup& setup);

  void SetTextColor(win::COLORREF color);
  void SetBackColor(win::COLORREF color);

  // The control's answer to the colour query its parent reflects: sets the
  // text and text background colours and gives the background brush; none
  // while no background colour was set.
  std::optional<win::Brush> CtlColor(win::DeviceContext& dc) const;

 protected:
  void PreSubclassWindow() override;
  bool OnReflected(MessageId message, WParam wParam, LParam lParam, LResult& result) override;
  void Paint(win::DeviceContext& dc) override;

 private:
  win::COLORREF text_color_ = 0x000000;
  win::COLORREF back_color_ = 0xFFFFFF;
  std::optional<win::Brush> back_brush_;
};

}  // namespace skin
