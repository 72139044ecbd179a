#pragma once

#include <string>

#include "platform/win/windows/window.h"

// The program-wide message box call. Every message a program shows its user
// goes through ShowMessageBox: it runs the skinned MessageBoxDlg modally,
// centred over the client area of `owner` (none: the program's main
// dialog, else the screen), and answers the button the user pressed.
//
// Style bits are the system message box's: the icon and title word in
// 0xF0 (0x10 error, 0x20 question, 0x30 warning, anything else
// information), the button set in 0x0F (0 OK, 1 OK and Cancel, 4 Yes and
// No). Results: 1 OK, 2 Cancel, 6 Yes, 7 No. The first button is the
// default (Enter); the second button, the close button and Escape answer
// No for a Yes/No box and Cancel otherwise. A non-empty caption replaces
// the title word.
//
// Any thread may call it. The box itself always runs on the UI thread:
// a call from another thread is carried there and waits for the answer;
// when no UI thread takes such calls (none installed yet, or it has ended)
// the call is refused and answers as if the box had been closed (Cancel,
// or No for a Yes/No box), showing nothing.
//
// Stable API: both programs and the engine's prompts call it.

inline constexpr unsigned kMessageBoxIconBits = 0xF0;
inline constexpr unsigned kMessageBoxButtonBits = 0x0F;

inline constexpr unsigned kMessageBoxOk = 0x00;
inline constexpr unsigned kMessageBoxOkCancel = 0x01;
inline constexpr unsigned kMessageBoxYesNo = 0x04;
inline constexpr unsigned kMessageBoxIconError = 0x10;
inline constexpr unsigned kMessageBoxIconQuestion = 0x20;
inline constexpr unsigned kMessageBoxIconWarning = 0x30;
inline constexpr unsigned kMessageBoxIconInformation = 0x40;

inline constexpr int kMessageBoxResultOk = 1;
inline constexpr int kMessageBoxResultCancel = 2;
inline constexpr int kMessageBoxResultYes = 6;
inline constexpr int kMessageBoxResultNo = 7;

// The answer of a box closed without choosing: No for Yes/No, else Cancel.
inline constexpr int MessageBoxCloseResult(unsigned style) {
  return (style & kMessageBoxYesNo) ? kMessageBoxResultNo : kMessageBoxResultCancel;
}

int ShowMessageBox(const std::string& caption, win::WindowHandle owner, const std::string& text, unsigned style);

// The same box for dialogs that give no rectangle to centre over: it
// centres over `owner` while that shows, else over the screen (the ripper's
// settings dialogs).
int ShowMessageBoxUncentred(const std::string& caption, win::WindowHandle owner, const std::string& text,
                            unsigned style);
