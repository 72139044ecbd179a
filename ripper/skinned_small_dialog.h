#pragma once

#include <string>
#include <vector>

#include "platform/app/dialog.h"
#include "skin/captioned_button.h"

// The look the ripper's small choosers share (the go-to choosers, the
// region chooser): a caption-less box centred on the screen, painted with
// the small dialogs' skinned background, dragged by any point of its body,
// with OK (1) and Cancel (2) whose captions are written as the skinned
// buttons' (skin::CaptionedButton). Each dialog lays out the rest.
//
// Modal, UI thread; made by the command that runs it. Construct it after
// the skin record is filled.

class CSkinnedSmallDialog : public app::Dialog {
 public:
  skin::CaptionedButton& OkButton() { return ok_; }
  skin::CaptionedButton& CancelButton() { return cancel_; }

  // The box of width x height centred on the screen, its items first, then
  // OK and Cancel (92 x 27) with their top-left corners at `ok` and
  // `cancel`. Both are plain push buttons, so both captions stand centred;
  // Enter still means OK, the dialog's default answer.
  static app::DialogLayout CentredLayout(std::string caption, int width, int height,
                                         std::vector<app::DialogItem> items, win::Point ok, win::Point cancel);

 protected:
  explicit CSkinnedSmallDialog(app::DialogLayout layout);

  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  skin::CaptionedButton ok_;
  skin::CaptionedButton cancel_;
};
