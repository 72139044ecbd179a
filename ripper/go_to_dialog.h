#pragma once

#include <string>
#include <vector>

#include "platform/app/dialog.h"
#include "skin/captioned_button.h"
#include "skin/sk_static.h"

// The shared look of the ripper's "Go to" choosers: a caption-less 326x127
// box centred on the screen, painted with the small dialogs' skinned
// background, dragged by any point of its body, with a heading (1151), OK
// (1) and Cancel (2), whose captions are written as the skinned buttons'
// (skin::CaptionedButton). Each chooser adds its own controls to the layout.
//
// Modal, UI thread; made by the command that runs it and gone when that
// command returns.

class CGoToDialog : public app::Dialog {
 public:
  static constexpr int kWidth = 326;
  static constexpr int kHeight = 127;
  static constexpr int kHeadingId = 1151;

  CGoToDialog(std::string heading, std::vector<app::DialogItem> items);

  std::string HeadingText() const;
  skin::CaptionedButton& OkButton() { return ok_; }
  skin::CaptionedButton& CancelButton() { return cancel_; }

 protected:
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  skin::CaptionedButton ok_;
  skin::CaptionedButton cancel_;
  skin::SkStatic heading_;
};
