/*
 * Builds and runs the framework's message box. MessageBox measures the text wrapped at 400 pixels
 * in the default font, sizes the box from that and centres it over the owner's visible top-level
 * window or the screen. It then lays out a caption line, the text and the buttons that the style's
 * low four bits pick, and runs a MessageBoxDialog modally, which ends with the id of the button
 * pressed.
 */
#include "platform/app/message_box.h"

#include <algorithm>

#include "platform/app/dialog.h"
#include "platform/win/windows/window_placement.h"

namespace app {
namespace {

class MessageBoxDialog : public Dialog {
 public:
  explicit MessageBoxDialog(unsigned style) : style_(style) {}

 protected:
  bool OnCommand(int id, int code, WindowHandle) override {
    if (code != BN_CLICKED) return false;
    if (id == IDYES || id == IDNO || id == IDOK) {
      EndDialog(id);
      return true;
    }
    if (id == IDCANCEL) {
      // The low four bits hold the button set; a Yes/No box has no Cancel button, so the IDCANCEL
      // it gets is answered as IDNO.
      EndDialog((style_ & 0x0F) == MB_YESNO ? IDNO : IDCANCEL);
      return true;
    }
    return false;
  }

 private:
  unsigned style_;
};

std::string TitleWord(unsigned style) {
  // The 0xF0 bits hold the icon; MB_ICONINFORMATION and no icon bit both take the default word,
  // which becomes the caption only when none is given.
  switch (style & 0xF0) {
    case MB_ICONERROR: return "Error";
    case MB_ICONWARNING: return "Warning";
    case MB_ICONQUESTION: return "Question";
    default: return "Information";
  }
}

}  // namespace

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, unsigned style) {
  win::DeviceContext measure;
  measure.SelectFont(win::Font{});
  win::Rect textRect{0, 0, 400, 0};
  // DT_CALCRECT measures rather than draws, wrapping at the 400 width; an empty text is measured
  // as one space so the box keeps a line's height.
  measure.DrawText(text.empty() ? " " : text, textRect, win::DT_CALCRECT | win::DT_WORDBREAK | win::DT_NOPREFIX);
  // At least 200 wide, with 20 pixels either side of the text; the extra 100 in height holds the
  // caption line, the gap above the text and the button row. A 300 by 32 text gives a 340 by 132
  // box with its buttons at y 98.
  const int width = std::max(200, textRect.Width() + 40);
  const int height = textRect.Height() + 100;
  const WindowHandle top = owner ? win::GetTopLevel(owner) : 0;
  const win::Rect over = top && win::IsWindowVisible(top) ? win::GetWindowRect(top) : win::GetScreenRect();
  DialogLayout layout;
  layout.caption = caption.empty() ? TitleWord(style) : caption;
  layout.rect = win::Rect::FromSize(over.left + (over.Width() - width) / 2, over.top + (over.Height() - height) / 2,
                                    width, height);
  layout.style = win::WS_POPUP | win::WS_BORDER;
  layout.exStyle = win::WS_EX_TOPMOST;
  // The popup has a border but no title bar, so the caption is drawn as the first static line.
  layout.items.push_back({0, "Static", win::Rect{10, 8, width - 10, 26}, win::WS_VISIBLE, layout.caption});
  layout.items.push_back({kMessageTextId, "Static", win::Rect::FromSize(20, 40, textRect.Width(), textRect.Height()),
                          win::WS_VISIBLE, text});
  const int buttonY = height - 34;
  const std::uint32_t first = win::WS_VISIBLE | win::WS_TABSTOP | win::WS_GROUP | BS_DEFPUSHBUTTON;
  const std::uint32_t second = win::WS_VISIBLE | win::WS_TABSTOP | BS_PUSHBUTTON;
  // Two 75-wide buttons sit 5 pixels either side of the centre; a single OK button is centred on
  // its own.
  switch (style & 0x0F) {
    case MB_YESNO:
      layout.items.push_back({IDYES, "Button", win::Rect::FromSize(width / 2 - 80, buttonY, 75, 24), first, "Yes"});
      layout.items.push_back({IDNO, "Button", win::Rect::FromSize(width / 2 + 5, buttonY, 75, 24), second, "No"});
      break;
    case MB_OKCANCEL:
      layout.items.push_back({IDOK, "Button", win::Rect::FromSize(width / 2 - 80, buttonY, 75, 24), first, "OK"});
      layout.items.push_back({IDCANCEL, "Button", win::Rect::FromSize(width / 2 + 5, buttonY, 75, 24), second, "Cancel"});
      break;
    default:
      layout.items.push_back({IDOK, "Button", win::Rect::FromSize(width / 2 - 37, buttonY, 75, 24), first, "OK"});
      break;
  }
  MessageBoxDialog box(style);
  box.SetLayout(std::move(layout));
  const int result = box.DoModal(owner);
  return result < 0 ? IDCANCEL : result;
}

}  // namespace app
