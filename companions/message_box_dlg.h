#pragma once

#include <array>
#include <optional>
#include <string>

#include "skin/cx_skin_button.h"
#include "companions/message_box_geometry.h"
#include "companions/message_box_look.h"
#include "platform/app/dialog.h"
#include "platform/win/drawing/bitmap.h"
#include "skin/sk_icon.h"
#include "skin/sk_static.h"

// The skinned message box: a caption-less popup framed by nine pictures,
// with an icon, a title word, the message, one or two push buttons and a
// small close button, in the look its program installed. It sizes itself
// to the lines its message text shows, measured in the font that text is
// drawn in; lines too wide for the screen are wrapped first, so the box
// never runs off the screen. It is dragged by its body.
//
// Modal, on the UI thread only (ShowMessageBox brings calls from other
// threads there). The result is the button code: 2 until a button ends
// the box.

class MessageBoxDlg : public app::Dialog {
 public:
  // Control ids of its layout.
  static constexpr int kFirstButtonId = 1;
  static constexpr int kSecondButtonId = 2;
  static constexpr int kTitleId = 1058;
  static constexpr int kMessageId = 1059;
  static constexpr int kIconId = 1060;

  explicit MessageBoxDlg(const MessageBoxLook& look);

  void SetMessage(std::string message) { message_ = std::move(message); }
  void SetStyle(unsigned style) { style_ = style; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  // Screen rectangle to centre over. Without one the box centres over its
  // owner's client area when the owner shows, else over the screen.
  void SetCentreOver(const win::Rect& rect) { centre_over_ = rect; }

  int BoxResult() const { return result_; }
  // Valid once the box is set up.
  const MessageBoxGeometry& Geometry() const { return geometry_; }
  // The title word or caption, the button captions, the text the message
  // control shows.
  std::string TitleText() const;
  std::string MessageText() const;

  // The title word of a style: "Error", "Question", "Warning" or "Information".
  static std::string TitleWord(unsigned style);
  // Icon index into the look's icons (error, warning, question, information).
  static int IconKind(unsigned style);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, win::WindowHandle control) override;
  void OnOK() override;
  void OnCancel() override;
  win::LResult OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) override;

 private:
  void EndBox(int result);
  void LoadFrame();
  void PaintFrame(win::DeviceContext& dc) const;
  win::Rect CentreOverRect() const;

  const MessageBoxLook look_;
  std::string message_;
  std::string caption_;
  unsigned style_ = 0;
  int result_ = 2;
  std::optional<win::Rect> centre_over_;
  MessageBoxGeometry geometry_;

  skin::SkStatic title_;
  CxSkinButton first_;
  CxSkinButton second_;
  CxSkinButton close_;
  skin::SkIcon icon_;
  skin::SkStatic text_;
  // centre, top-left, top-right, left, right, bottom-left, bottom-right, top, bottom
  std::array<win::Bitmap, 9> frame_;
};
