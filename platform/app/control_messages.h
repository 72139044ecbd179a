#pragma once

#include <cstdint>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/geometry.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_messages.h"

// Messages, styles, notification codes and records of the dialog framework
// and its standard controls, with the numbers the programs were written
// against. Strings travel as UTF-8 `const char*` in lParam.
//
// Conventions (stable):
// - WM_COMMAND: wParam = MakeLong(control id, code), lParam = control handle.
// - WM_NOTIFY: wParam = control id, lParam = NotifyHeader* (or a record that
//   begins with one).
// - WM_CTLCOLOR*: wParam = DeviceContext* the control paints with, lParam =
//   the control; the answer is a `const win::Brush*` that stays valid while
//   the control paints, or 0 for the control's own colours. A hollow brush
//   leaves the background unpainted (the parent's picture shows).
// - WM_DRAWITEM: lParam = DrawItemInfo*; nonzero answer = drawn.
// - WM_SETFONT: wParam = const win::Font* (copied), lParam = redraw.

namespace app {

using win::LParam;
using win::LResult;
using win::MessageId;
using win::WindowHandle;
using win::WParam;

// Window messages.
inline constexpr MessageId WM_DRAWITEM = 0x002B;
inline constexpr MessageId WM_SETFONT = 0x0030;
inline constexpr MessageId WM_GETFONT = 0x0031;   // answer: const win::Font*
inline constexpr MessageId WM_NOTIFY = 0x004E;
inline constexpr MessageId WM_GETDLGCODE = 0x0087;  // wParam: virtual key (or 0)
inline constexpr MessageId WM_INITDIALOG = 0x0110;
inline constexpr MessageId WM_HSCROLL = 0x0114;   // wParam: code | position << 16; lParam: control
inline constexpr MessageId WM_VSCROLL = 0x0115;
inline constexpr MessageId WM_CTLCOLOREDIT = 0x0133;
inline constexpr MessageId WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr MessageId WM_CTLCOLORBTN = 0x0135;
inline constexpr MessageId WM_CTLCOLORDLG = 0x0136;
inline constexpr MessageId WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr MessageId WM_CTLCOLORSTATIC = 0x0138;
inline constexpr MessageId WM_CUT = 0x0300;
inline constexpr MessageId WM_COPY = 0x0301;
inline constexpr MessageId WM_PASTE = 0x0302;
inline constexpr MessageId DM_GETDEFID = win::WM_USER + 0;
inline constexpr MessageId DM_SETDEFID = win::WM_USER + 1;

constexpr bool IsCtlColorMessage(MessageId m) { return m >= WM_CTLCOLOREDIT && m <= WM_CTLCOLORSTATIC; }

// Dialog command ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// WM_GETDLGCODE answers.
inline constexpr LResult DLGC_WANTARROWS = 0x0001;
inline constexpr LResult DLGC_WANTTAB = 0x0002;
inline constexpr LResult DLGC_WANTALLKEYS = 0x0004;
inline constexpr LResult DLGC_HASSETSEL = 0x0008;
inline constexpr LResult DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LResult DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LResult DLGC_RADIOBUTTON = 0x0040;
inline constexpr LResult DLGC_WANTCHARS = 0x0080;
inline constexpr LResult DLGC_STATIC = 0x0100;
inline constexpr LResult DLGC_BUTTON = 0x2000;

// Buttons.
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr std::uint32_t BS_CHECKBOX = 0x2;
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr std::uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr std::uint32_t BS_3STATE = 0x5;
inline constexpr std::uint32_t BS_AUTO3STATE = 0x6;
inline constexpr std::uint32_t BS_GROUPBOX = 0x7;
inline constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr std::uint32_t BS_OWNERDRAW = 0xB;
inline constexpr std::uint32_t BS_TYPEMASK = 0xF;
inline constexpr std::uint32_t BS_LEFTTEXT = 0x20;
inline constexpr std::uint32_t BS_LEFT = 0x100;
inline constexpr std::uint32_t BS_PUSHLIKE = 0x1000;
inline constexpr MessageId BM_GETCHECK = 0x00F0;
inline constexpr MessageId BM_SETCHECK = 0x00F1;
inline constexpr MessageId BM_GETSTATE = 0x00F2;
inline constexpr MessageId BM_SETSTATE = 0x00F3;
inline constexpr MessageId BM_SETSTYLE = 0x00F4;  // wParam: style; lParam: redraw
inline constexpr MessageId BM_CLICK = 0x00F5;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;
inline constexpr int BST_PUSHED = 4;
inline constexpr int BST_FOCUS = 8;
inline constexpr int BN_CLICKED = 0;
inline constexpr int BN_DOUBLECLICKED = 5;
inline constexpr int BN_SETFOCUS = 6;
inline constexpr int BN_KILLFOCUS = 7;

// Statics.
inline constexpr int STN_CLICKED = 0;
inline constexpr int STN_DBLCLK = 1;

// Edits.
inline constexpr std::uint32_t ES_LEFT = 0x0;
inline constexpr std::uint32_t ES_CENTER = 0x1;
inline constexpr std::uint32_t ES_RIGHT = 0x2;
inline constexpr std::uint32_t ES_MULTILINE = 0x4;
inline constexpr std::uint32_t ES_PASSWORD = 0x20;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr std::uint32_t ES_READONLY = 0x800;
inline constexpr std::uint32_t ES_NUMBER = 0x2000;
inline constexpr MessageId EM_GETSEL = 0x00B0;      // answer: start | end << 16
inline constexpr MessageId EM_SETSEL = 0x00B1;      // wParam start, lParam end; -1 start: none; -1 end: to the end
inline constexpr MessageId EM_REPLACESEL = 0x00C2;  // lParam: text
inline constexpr MessageId EM_LIMITTEXT = 0x00C5;   // wParam: characters; 0: the largest
inline constexpr MessageId EM_SETREADONLY = 0x00CF;
inline constexpr MessageId EM_GETLIMITTEXT = 0x00D5;
inline constexpr int EN_SETFOCUS = 0x0100;
inline constexpr int EN_KILLFOCUS = 0x0200;
inline constexpr int EN_CHANGE = 0x0300;
inline constexpr int EN_UPDATE = 0x0400;
inline constexpr int EN_MAXTEXT = 0x0501;

// Combo boxes.
inline constexpr std::uint32_t CBS_SIMPLE = 0x1;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x2;
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr std::uint32_t CBS_HASSTRINGS = 0x200;
inline constexpr MessageId CB_ADDSTRING = 0x0143;     // answer: index
inline constexpr MessageId CB_DELETESTRING = 0x0144;
inline constexpr MessageId CB_GETCOUNT = 0x0146;
inline constexpr MessageId CB_GETCURSEL = 0x0147;
inline constexpr MessageId CB_GETLBTEXT = 0x0148;     // wParam index; lParam char* (CB_GETLBTEXTLEN + 1)
inline constexpr MessageId CB_GETLBTEXTLEN = 0x0149;
inline constexpr MessageId CB_INSERTSTRING = 0x014A;  // wParam index (-1: end)
inline constexpr MessageId CB_RESETCONTENT = 0x014B;
inline constexpr MessageId CB_SETCURSEL = 0x014E;     // answer: index or CB_ERR (-1 clears)
inline constexpr MessageId CB_SHOWDROPDOWN = 0x014F;
inline constexpr MessageId CB_GETITEMDATA = 0x0150;
inline constexpr MessageId CB_SETITEMDATA = 0x0151;
inline constexpr MessageId CB_GETDROPPEDCONTROLRECT = 0x0152;  // lParam: win::Rect* (screen)
inline constexpr MessageId CB_GETDROPPEDSTATE = 0x0157;
inline constexpr LResult CB_ERR = -1;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DBLCLK = 2;
inline constexpr int CBN_SETFOCUS = 3;
inline constexpr int CBN_KILLFOCUS = 4;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int CBN_SELENDCANCEL = 10;

// List boxes.
inline constexpr MessageId LB_ADDSTRING = 0x0180;
inline constexpr MessageId LB_INSERTSTRING = 0x0181;
inline constexpr MessageId LB_DELETESTRING = 0x0182;
inline constexpr MessageId LB_RESETCONTENT = 0x0184;
inline constexpr MessageId LB_SETCURSEL = 0x0186;
inline constexpr MessageId LB_GETCURSEL = 0x0188;
inline constexpr MessageId LB_GETTEXT = 0x0189;
inline constexpr MessageId LB_GETTEXTLEN = 0x018A;
inline constexpr MessageId LB_GETCOUNT = 0x018B;
inline constexpr MessageId LB_GETTOPINDEX = 0x018E;
inline constexpr MessageId LB_SETTOPINDEX = 0x0197;
inline constexpr LResult LB_ERR = -1;
inline constexpr std::uint32_t LBS_NOTIFY = 0x1;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;

// Progress bars.
inline constexpr MessageId PBM_SETRANGE = win::WM_USER + 1;   // lParam: MakeLong(low, high)
inline constexpr MessageId PBM_SETPOS = win::WM_USER + 2;     // answer: previous position
inline constexpr MessageId PBM_DELTAPOS = win::WM_USER + 3;
inline constexpr MessageId PBM_SETSTEP = win::WM_USER + 4;
inline constexpr MessageId PBM_STEPIT = win::WM_USER + 5;
inline constexpr MessageId PBM_SETRANGE32 = win::WM_USER + 6; // wParam low, lParam high
inline constexpr MessageId PBM_GETRANGE = win::WM_USER + 7;   // wParam: nonzero low, else high
inline constexpr MessageId PBM_GETPOS = win::WM_USER + 8;

// Scroll bars and sliders.
inline constexpr std::uint32_t SBS_HORZ = 0x0;
inline constexpr std::uint32_t SBS_VERT = 0x1;
inline constexpr MessageId SBM_SETPOS = 0x00E0;
inline constexpr MessageId SBM_GETPOS = 0x00E1;
inline constexpr MessageId SBM_SETRANGE = 0x00E2;  // wParam min, lParam max
inline constexpr MessageId SBM_GETRANGE = 0x00E3;  // wParam int* min, lParam int* max
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;
inline constexpr std::uint32_t TBS_HORZ = 0x0;
inline constexpr std::uint32_t TBS_VERT = 0x2;
inline constexpr MessageId TBM_GETPOS = win::WM_USER;
inline constexpr MessageId TBM_GETRANGEMIN = win::WM_USER + 1;
inline constexpr MessageId TBM_GETRANGEMAX = win::WM_USER + 2;
inline constexpr MessageId TBM_SETPOS = win::WM_USER + 5;     // wParam redraw, lParam position
inline constexpr MessageId TBM_SETRANGE = win::WM_USER + 6;   // lParam MakeLong(min, max)
inline constexpr MessageId TBM_SETPAGESIZE = win::WM_USER + 21;
inline constexpr int TB_LINEUP = 0;
inline constexpr int TB_LINEDOWN = 1;
inline constexpr int TB_PAGEUP = 2;
inline constexpr int TB_PAGEDOWN = 3;
inline constexpr int TB_THUMBPOSITION = 4;
inline constexpr int TB_THUMBTRACK = 5;
inline constexpr int TB_TOP = 6;
inline constexpr int TB_BOTTOM = 7;
inline constexpr int TB_ENDTRACK = 8;

// Common notifications (WM_NOTIFY codes).
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int LVN_COLUMNCLICK = -108;
inline constexpr int TCN_SELCHANGE = -551;
inline constexpr int TCN_SELCHANGING = -552;  // nonzero answer keeps the old tab

// List view.
inline constexpr std::uint32_t LVS_REPORT = 0x1;
inline constexpr std::uint32_t LVS_SINGLESEL = 0x4;
inline constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x8;
inline constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr std::uint32_t LVS_EX_CHECKBOXES = 0x4;
inline constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x20;
inline constexpr std::uint32_t LVS_EX_INFOTIP = 0x400;
inline constexpr unsigned LVIS_FOCUSED = 0x1;
inline constexpr unsigned LVIS_SELECTED = 0x2;
inline constexpr unsigned LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr unsigned LVIF_STATE = 0x8;
constexpr unsigned IndexToStateImageMask(unsigned i) { return i << 12; }  // 1 unchecked, 2 checked
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

// Owner draw.
inline constexpr unsigned ODT_MENU = 1;
inline constexpr unsigned ODT_LISTBOX = 2;
inline constexpr unsigned ODT_COMBOBOX = 3;
inline constexpr unsigned ODT_BUTTON = 4;
inline constexpr unsigned ODA_DRAWENTIRE = 0x1;
inline constexpr unsigned ODA_SELECT = 0x2;
inline constexpr unsigned ODA_FOCUS = 0x4;
inline constexpr unsigned ODS_SELECTED = 0x1;
inline constexpr unsigned ODS_CHECKED = 0x8;
inline constexpr unsigned ODS_DISABLED = 0x4;
inline constexpr unsigned ODS_FOCUS = 0x10;
inline constexpr unsigned ODS_DEFAULT = 0x20;
inline constexpr unsigned ODS_HOTLIGHT = 0x40;

struct NotifyHeader {
  WindowHandle from = 0;
  int id = 0;
  int code = 0;
};

// LVN_ITEMCHANGED, LVN_COLUMNCLICK (column in subItem), NM_CLICK, NM_DBLCLK
// and NM_RCLICK (item -1 when no row was hit) of the list view.
struct ListViewNotify {
  NotifyHeader header;
  int item = -1;
  int subItem = 0;
  unsigned newState = 0;
  unsigned oldState = 0;
  unsigned changed = 0;  // LVIF_STATE
  win::Point point;      // client coordinates of the click
  std::uintptr_t data = 0;
};

struct DrawItemInfo {
  unsigned ctlType = 0;  // ODT_*
  int ctlId = 0;
  int itemId = 0;
  unsigned action = ODA_DRAWENTIRE;
  unsigned state = 0;    // ODS_*
  WindowHandle item = 0;
  win::DeviceContext* dc = nullptr;
  win::Rect rect;
  std::uintptr_t itemData = 0;
};

constexpr WParam CommandParam(int id, int code) {
  return static_cast<WParam>(win::MakeLong(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(code)));
}

}  // namespace app
