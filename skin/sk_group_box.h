#pragma once

#include <string>

#include "platform/win/windows/window.h"
#include "skin/control_window.h"

// A rounded frame with a red caption, drawn over the parent's background.

namespace skin {

class SkGroupBox : public win::Window {
 public:
  static constexpr std::size_t kMaxCaption = 255;

  SkGroupBox() = default;
  ~SkGroupBox() override;

  // Makes the control and takes its text over as the caption.
  bool Create(const ControlSetup& setup);
  const std::string& Caption() const { return caption_; }

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void OnPaint();
  std::string caption_;
};

}  // namespace skin
