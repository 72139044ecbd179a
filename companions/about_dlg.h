#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/app/dialog.h"
#include "platform/app/static_control.h"
#include "platform/win/drawing/bitmap.h"
#include "platform/win/drawing/color.h"
#include "platform/win/drawing/geometry.h"
#include "skin/cx_skin_button.h"

// What a program's About box looks like: its background picture, where and
// how the title is written, the pictures and places of its OK and close
// buttons and what the close button answers. Each program keeps its own
// look with its own code and passes it in. Plain values.
struct AboutLook {
  int background = 0;

  int titleId = 0;
  win::Rect title;
  win::Font titleFont;
  win::COLORREF titleColor = 0;

  // Pictures: normal, pressed, mouse over, mask (0: none, rectangular).
  win::Rect ok;
  std::array<int, 4> okPictures{};
  bool okIsDefault = false;

  int closeId = 0;
  win::Rect close;
  std::array<int, 4> closePictures{};
  // What the box answers when the close button ends it.
  int closeResult = 0;

  // Cut to the picture's outline (magenta outside) and dragged by its body.
  bool shaped = false;
  // The title is also the window's text.
  bool titleAsCaption = false;
  // The font handed to the box's controls; none keeps the default.
  std::optional<win::Font> dialogFont;
};

// The About box both programs run: the program's title over its picture,
// an OK and a close button, centred on the window it was opened over.
// Modal from the main window; OK answers IDOK, the close button what the
// look says. The title and the look are the program's own. UI thread;
// lives on the caller's stack.

class CAboutDlg : public app::Dialog {
 public:
  static constexpr int kWidth = 430;
  static constexpr int kHeight = 300;

  CAboutDlg(const AboutLook& look, std::string appTitle);

  std::string TitleText() const;

 protected:
  bool OnInitDialog() override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;
  bool OnCommand(int id, int code, win::WindowHandle control) override;
  const win::Brush* OnCtlColor(win::DeviceContext& dc, win::WindowHandle control, win::MessageId kind) override;

 private:
  const AboutLook look_;
  std::string appTitle_;
  win::Bitmap background_;
  app::StaticControl title_;
  CxSkinButton ok_;
  CxSkinButton close_;
  win::Brush hollow_ = win::Brush::Hollow();
};
