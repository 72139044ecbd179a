#pragma once

#include <string>

#include "platform/app/button.h"
#include "skin/control_window.h"

// A rounded frame with a red caption, drawn over the parent's background: a
// group box button (whatever kind the layout gave) that takes its window
// text over as the caption and leaves the window text empty. UI thread.

namespace skin {

class SkGroupBox : public app::Button {
 public:
  static constexpr std::size_t kMaxCaption = 255;

  SkGroupBox() = default;

  bool Create(const ControlSetup& setup);
  const std::string& Caption() const { return caption_; }

 protected:
  void PreSubclassWindow() override;
  void Paint(win::DeviceContext& dc) override;

 private:
  std::string caption_;
};

}  // namespace skin
