#pragma once

#include <optional>

#include "platform/win/drawing/color.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/drawing_tools.h"
#include "platform/win/windows/window.h"
#include "skin/control_window.h"

// An edit control showing text in its own colours; until a background
// colour is set, the parent's background shows through.

namespace skin {

class CReadOnlyEdit : public win::Window {
 public:
  CReadOnlyEdit() = default;
  ~CReadOnlyEdit() override;

  bool Create(const ControlSetup& setup);

  void SetTextColor(win::COLORREF color);
  void SetBackColor(win::COLORREF color);
  void SetFont(const win::Font& font) { font_ = font; }

  // The answer to the colour query the parent reflects: sets the text and
  // text background colours and gives the background brush; none while no
  // background colour was set (the parent's colours stay in force).
  std::optional<win::Brush> CtlColor(win::DeviceContext& dc) const;

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void Repaint();

  win::COLORREF text_color_ = 0x000000;
  win::COLORREF back_color_ = 0xFFFFFF;
  std::optional<win::Brush> back_brush_;
  win::Font font_;
};

}  // namespace skin
