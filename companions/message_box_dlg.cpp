/*
 * Runs the skinned message box. The constructor creates a fixed template of six controls and binds
 * them. OnInitDialog sets captions and fonts, wraps and measures the message, passes the measured
 * lines to LayOutMessageBox, and moves the window and every control to the returned geometry. The
 * nine frame pictures are loaded there and painted on each background erase. Button clicks, OnOK
 * and OnCancel all finish through EndBox, which stores the code that BoxResult reports.
 */
#include "companions/message_box_dlg.h"

#include <vector>

#include "companions/display_text.h"
#include "companions/message_text_wrap.h"
#include "companions/show_message_box.h"
#include "platform/app/control_messages.h"
#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/skin_resources.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_placement.h"

namespace {

// The title is drawn large and bold, the message in the skin's small bold
// face; each static is given its font, so the box measures with exactly the
// font the text is drawn in.
const win::Font kTitleFont{"Tahoma", 13, win::FW_BOLD};
const win::Font kMessageFont{"Tahoma", 11, win::FW_BOLD};
const win::Font kButtonFont{"Tahoma", 11, win::FW_NORMAL};

constexpr std::uint32_t kVisible = win::WS_VISIBLE;

// These rectangles only give the controls something to be created with: OnInitDialog moves each
// control to the computed geometry, or hides the second button.
app::DialogLayout BoxLayout(const MessageBoxLook& look) {
  app::DialogLayout layout;
  layout.rect = win::Rect::FromSize(0, 0, kMessageBoxMinWidth, 116);
  layout.style = win::WS_POPUP;
  layout.exStyle = win::WS_EX_TOPMOST;
  layout.font = kButtonFont;
  const win::Rect button = win::Rect::FromSize(0, 0, kMessageBoxButtonSize.cx, kMessageBoxButtonSize.cy);
  layout.items = {
      {MessageBoxDlg::kTitleId, "Static", win::Rect::FromSize(10, 8, kMessageBoxTitleMinWidth, 16), kVisible, ""},
      {MessageBoxDlg::kFirstButtonId, "Button", button, kVisible | win::WS_TABSTOP | win::WS_GROUP | app::BS_DEFPUSHBUTTON, ""},
      {MessageBoxDlg::kSecondButtonId, "Button", button, kVisible | win::WS_TABSTOP | app::BS_PUSHBUTTON, ""},
      {look.closeId, "Button", win::Rect::FromSize(0, 0, look.closeSize.cx, look.closeSize.cy), kVisible | app::BS_PUSHBUTTON, ""},
      {MessageBoxDlg::kIconId, "Static", win::Rect::FromSize(10, 40, 32, 32), kVisible, ""},
      {MessageBoxDlg::kMessageId, "Static", win::Rect::FromSize(42, 50, 120, 16), kVisible, ""},
  };
  return layout;
}

// An empty line measures zero high; the font's line height stands in, so blank lines still add to
// the box's height.
int LineHeight(win::DeviceContext& dc, const std::string& line, win::Size& extent) {
  extent = dc.GetTextExtent(line);
  if (extent.cy <= 0) extent.cy = dc.GetTextMetrics().height;
  return extent.cy;
}

void MoveTo(win::WindowHandle window, const win::Rect& rect) {
  win::MoveWindow(window, rect.left, rect.top, rect.Width(), rect.Height(), false);
}

}  // namespace

// The look's close id is bound beside the fixed ids above, so it must not equal any of them.
MessageBoxDlg::MessageBoxDlg(const MessageBoxLook& look) : Dialog(BoxLayout(look)), look_(look) {
  BindControl(kTitleId, title_);
  BindControl(kFirstButtonId, first_);
  BindControl(kSecondButtonId, second_);
  BindControl(look_.closeId, close_);
  BindControl(kIconId, icon_);
  BindControl(kMessageId, text_);
}

// Only the icon bits decide; a style without one of the three known icons reads Information.
std::string MessageBoxDlg::TitleWord(unsigned style) {
  switch (style & kMessageBoxIconBits) {
    case kMessageBoxIconError: return "Error";
    case kMessageBoxIconWarning: return "Warning";
    case kMessageBoxIconQuestion: return "Question";
    default: return "Information";
  }
}

// Returns only 0 to 3, matching the four entries of look_.icons that OnInitDialog indexes.
int MessageBoxDlg::IconKind(unsigned style) {
  switch (style & kMessageBoxIconBits) {
    case kMessageBoxIconError: return 0;
    case kMessageBoxIconWarning: return 1;
    case kMessageBoxIconQuestion: return 2;
    default: return 3;
  }
}

std::string MessageBoxDlg::TitleText() const { return title_.IsCreated() ? title_.Text() : std::string(); }
std::string MessageBoxDlg::MessageText() const { return text_.IsCreated() ? text_.Text() : std::string(); }

win::Rect MessageBoxDlg::CentreOverRect() const {
  if (centre_over_) return *centre_over_;
  const win::WindowHandle owner = Owner();
  if (owner && win::IsWindowVisible(owner)) {
    const win::Rect client = win::GetClientRect(owner);
    const win::Point corner = win::ClientToScreen(owner, {0, 0});
    return client.Offset(corner.x, corner.y);
  }
  return win::GetScreenRect();
}

bool MessageBoxDlg::OnInitDialog() {
  const win::WindowHandle self = Handle();
  icon_.SetIcon(win::LoadIconResource(look_.icons[static_cast<std::size_t>(IconKind(style_))]));

  const std::string title = caption_.empty() ? TitleWord(style_) : caption_;
  SetText(title);  // the window's name, for task bars and window tools
  title_.SetBoldStyle(false);
  title_.SetFont(kTitleFont, false);
  title_.SetTextColors(look_.titleColor, look_.titleColor, look_.titleColor);
  title_.SetText(title);

  // Without YesNo or OkCancel bits only the first button gets text; the second is later moved or
  // hidden according to the geometry.
  switch (style_ & kMessageBoxButtonBits) {
    case kMessageBoxYesNo:
      first_.SetText("         Yes");
      second_.SetText("          No");
      break;
    case kMessageBoxOkCancel:
      first_.SetText("         OK");
      second_.SetText("      Cancel");
      break;
    default:
      first_.SetText("         OK");
      break;
  }

  // Measure what the message control shows, in its own font, after the
  // lines too wide for the screen have been broken.
  const win::Rect screen = win::GetScreenRect();
  // The font must be set before it is selected into the measuring context below, or wrapping and
  // line heights would use a different font.
  text_.SetBoldStyle(false);
  text_.SetFont(kMessageFont, false);
  text_.SetTextColors(look_.messageColor, look_.messageColor, look_.messageColor);
  win::DeviceContext measure;
  measure.SelectFont(text_.GetFont());
  // The message's first 1023 characters, each bad byte sequence one U+FFFD.
  // What shows them may be longer in bytes, with the breaks that keep the
  // lines on the screen: the static keeps it all, so that the end of a
  // message (its reason, after a path) is never what goes.
  const std::string shown = FirstCharacters(ValidUtf8(message_), skin::SkStatic::kMaxText);
  // Each kept character may take up to four bytes, and the extra byte per character leaves room
  // for the breaks that wrapping inserts.
  constexpr std::size_t kLongestUtf8Character = 4;
  text_.SetTextLimit(skin::SkStatic::kMaxText * (kLongestUtf8Character + 1));
  text_.SetText(WrapMessageText(shown, MessageBoxMaxLineWidth(screen),
                                [&measure](std::string_view line) { return measure.GetTextExtent(line).cx; }));
  // Lines are read back from the control after SetText, so the box is sized to the lines the
  // static actually holds.
  std::vector<win::Size> lines;
  for (int i = 0; i < text_.LineCount(); ++i) {
    win::Size extent;
    LineHeight(measure, text_.GetLine(i), extent);
    lines.push_back(extent);
  }
  measure.SelectFont(title_.GetFont());
  const int titleWidth = measure.GetTextExtent(title).cx;

  // The box is centred over CentreOverRect and kept on the screen; the move leaves z-order and
  // activation unchanged.
  geometry_ = LayOutMessageBox(lines, titleWidth, style_, look_, CentreOverRect(), screen);
  const win::Rect& box = geometry_.box;
  win::SetWindowPos(self, 0, box.left, box.top, box.Width(), box.Height(), win::SWP_NOZORDER | win::SWP_NOACTIVATE);

  LoadFrame();
  MoveTo(icon_.Handle(), geometry_.icon);
  MoveTo(text_.Handle(), geometry_.text);
  MoveTo(title_.Handle(), geometry_.title);
  MoveTo(close_.Handle(), geometry_.close);
  close_.SetSkin(win::LoadBitmapResource(look_.closeNormal), win::LoadBitmapResource(look_.closeDown),
                 win::LoadBitmapResource(look_.closeOver),
                 look_.closeMask ? win::LoadBitmapResource(look_.closeMask) : win::Bitmap{});
  for (CxSkinButton* button : {&first_, &second_}) {
    button->SetSkin(win::LoadBitmapResource(look_.buttonNormal), win::LoadBitmapResource(look_.buttonDown),
                    win::LoadBitmapResource(look_.buttonOver),
                    look_.buttonMask ? win::LoadBitmapResource(look_.buttonMask) : win::Bitmap{});
    button->SetTextColor(look_.buttonTextColor);
  }
  MoveTo(first_.Handle(), geometry_.firstButton);
  // A second button the geometry does not show is hidden rather than left at its template origin.
  if (geometry_.secondButtonShown) MoveTo(second_.Handle(), geometry_.secondButton);
  else win::ShowWindow(second_.Handle(), win::SW_HIDE);

  // Until a button, OnOK or OnCancel ends the box, BoxResult reports the close result of a plain
  // style.
  result_ = MessageBoxCloseResult(0);
  return true;
}

void MessageBoxDlg::LoadFrame() {
  // This order must match the structured binding in PaintFrame; swapping two entries draws those
  // pictures in each other's places.
  const int numbers[9] = {look_.frameCentre,     look_.frameTopLeft,     look_.frameTopRight,
                          look_.frameLeft,       look_.frameRight,       look_.frameBottomLeft,
                          look_.frameBottomRight, look_.frameTop,        look_.frameBottom};
  for (std::size_t i = 0; i < frame_.size(); ++i) frame_[i] = win::LoadBitmapResource(numbers[i]);
}

// Edges stretch between the corners, the centre fills what is left, and corners are drawn last at
// their own size. Example: with a 200 by 120 client, a 10-wide top-left, a 10-wide top-right and a
// 10-high top, the top stretches into left 10, top 0, right 190, bottom 10.
void MessageBoxDlg::PaintFrame(win::DeviceContext& dc) const {
  const auto& [centre, topLeft, topRight, left, right, bottomLeft, bottomRight, top, bottom] = frame_;
  const win::Rect client = win::GetClientRect(Handle());
  const int w = client.Width();
  const int h = client.Height();
  auto stretch = [&dc](const win::Bitmap& picture, const win::Rect& dest) {
    // Empty pictures and empty targets are skipped, so a look without some picture leaves that
    // part unpainted.
    if (!picture.IsEmpty() && !dest.IsEmpty())
      dc.StretchBlt(dest, picture, win::Rect{0, 0, picture.Width(), picture.Height()});
  };
  stretch(centre, win::Rect{left.Width(), top.Height(), w - right.Width(), h - bottom.Height()});
  stretch(top, win::Rect{topLeft.Width(), 0, w - topRight.Width(), top.Height()});
  stretch(bottom, win::Rect{bottomLeft.Width(), h - bottom.Height(), w - bottomRight.Width(), h});
  stretch(left, win::Rect{0, topLeft.Height(), left.Width(), h - bottomLeft.Height()});
  stretch(right, win::Rect{w - right.Width(), topRight.Height(), w, h - bottomRight.Height()});
  auto corner = [&dc](const win::Bitmap& picture, int x, int y) {
    if (!picture.IsEmpty()) dc.DrawBitmap(picture, {x, y});
  };
  corner(topLeft, 0, 0);
  corner(topRight, w - topRight.Width(), 0);
  corner(bottomLeft, 0, h - bottomLeft.Height());
  corner(bottomRight, w - bottomRight.Width(), h - bottomRight.Height());
}

void MessageBoxDlg::EndBox(int result) {
  result_ = result;
  EndDialog(result);
}

// Only clicks count. The first button answers Yes when the style has the YesNo bits and OK
// otherwise; the second button and the close button both give the style's close result.
bool MessageBoxDlg::OnCommand(int id, int code, win::WindowHandle) {
  if (code != app::BN_CLICKED) return false;
  if (id == kFirstButtonId) {
    EndBox((style_ & kMessageBoxYesNo) ? kMessageBoxResultYes : kMessageBoxResultOk);
    return true;
  }
  if (id == kSecondButtonId || id == look_.closeId) {
    EndBox(MessageBoxCloseResult(style_));
    return true;
  }
  return false;
}

// OnOK answers like the first button, and OnCancel like the close button.
void MessageBoxDlg::OnOK() { EndBox((style_ & kMessageBoxYesNo) ? kMessageBoxResultYes : kMessageBoxResultOk); }
void MessageBoxDlg::OnCancel() { EndBox(MessageBoxCloseResult(style_)); }

win::LResult MessageBoxDlg::OnMessage(win::MessageId message, win::WParam wParam, win::LParam lParam) {
  switch (message) {
    case win::WM_ERASEBKGND:
      // Returning 1 reports the background as erased, so no default erase paints over the frame.
      if (auto* dc = reinterpret_cast<win::DeviceContext*>(wParam)) PaintFrame(*dc);
      return 1;
    case win::WM_NCHITTEST:
      // Dragged by its body.
      return win::HTCAPTION;
    default:
      return Dialog::OnMessage(message, wParam, lParam);
  }
}
