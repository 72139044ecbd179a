/*
 * Builds a modal seek-to-time dialog on top of CGoToDialog. The constructor lays out a format
 * label, two colon labels and three digit-only edits, binds each to its member and records the
 * core's current time. OnInitDialog fills the edits with that time, two digits each. OnOK reads
 * hours, minutes and seconds in that order and stops at the first bad one; only when all three
 * pass does it store the chosen time code and end the dialog.
 */
#include "ripper/time_dlg.h"

#include <cctype>
#include <cstdio>

#include "companions/show_message_box.h"
#include "engine/product_values.h"
#include "platform/app/control_messages.h"
#include "platform/win/windows/input_routing.h"
#include "ripper/dvd_mpc_core.h"

namespace {

// Style shared by the three edits: shown, reachable by Tab, bordered and number-only. ParseField
// still checks every character the edit ends up holding.
constexpr std::uint32_t kNumberEdit = win::WS_VISIBLE | win::WS_TABSTOP | win::WS_BORDER | app::ES_NUMBER;

// Each item's id is the one the constructor binds, and the rectangles place the edits left to
// right with the colons between them.
std::vector<app::DialogItem> TimeItems() {
  return {
      {CTimeDlg::kFormatId, "Static", win::Rect::FromSize(40, 42, 70, 15), win::WS_VISIBLE, "HH:MM:SS"},
      {CTimeDlg::kHoursId, "Edit", win::Rect::FromSize(110, 40, 40, 18), kNumberEdit, ""},
      {CTimeDlg::kFirstColonId, "Static", win::Rect::FromSize(150, 40, 10, 20), win::WS_VISIBLE, ":"},
      {CTimeDlg::kMinutesId, "Edit", win::Rect::FromSize(160, 40, 40, 18), kNumberEdit, ""},
      {CTimeDlg::kSecondColonId, "Static", win::Rect::FromSize(200, 40, 10, 20), win::WS_VISIBLE, ":"},
      {CTimeDlg::kSecondsId, "Edit", win::Rect::FromSize(210, 40, 50, 18), kNumberEdit, ""},
  };
}

std::string TwoDigits(int value) {
  char text[8];
  // %02d pads 0-9 to two digits, so 5 gives "05"; larger values keep all their digits.
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Digits only, at most nine of them, so the value always fits an int.
bool ParseField(const std::string& text, int& value) {
  std::size_t first = text.find_first_not_of(' ');
  std::size_t last = text.find_last_not_of(' ');
  // An empty text or one of spaces only has no first non-space position and fails here.
  if (first == std::string::npos) return false;
  const std::string digits = text.substr(first, last - first + 1);
  if (digits.empty() || digits.size() > 9) return false;
  value = 0;
  for (char c : digits) {
    // Any inner non-digit rejects the whole field, for example the space in "1 2".
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

CTimeDlg::CTimeDlg(const CDvdMpcCore* core, RangeMessage rangeMessage)
    : CGoToDialog("Seek to time...", TimeItems()), range_message_(std::move(rangeMessage)) {
  if (core) start_ = core->CurrentTime();
  BindControl(kFormatId, format_);
  BindControl(kHoursId, hours_);
  BindControl(kMinutesId, minutes_);
  BindControl(kSecondsId, seconds_);
  BindControl(kFirstColonId, first_colon_);
  BindControl(kSecondColonId, second_colon_);
  // A caller-supplied message (for example one that only records the text) replaces the default,
  // which is a warning box owned by the dialog window.
  if (!range_message_) {
    range_message_ = [](CTimeDlg& dialog, const std::string& text) {
      ShowMessageBox(AppTitle, dialog.Handle(), text, kMessageBoxOk | kMessageBoxIconWarning);
    };
  }
}

std::string CTimeDlg::RangeText(int highest) {
  return "Please enter an integer between 0 and " + std::to_string(highest) + ".";
}

bool CTimeDlg::OnInitDialog() {
  CGoToDialog::OnInitDialog();
  hours_.SetText(TwoDigits(start_.bHours));
  minutes_.SetText(TwoDigits(start_.bMinutes));
  seconds_.SetText(TwoDigits(start_.bSeconds));
  return true;
}

// A parse failure and an out-of-range value take the same path; for minutes the message reads
// "Please enter an integer between 0 and 59."
bool CTimeDlg::ReadField(app::Edit& edit, int highest, int& value) {
  if (ParseField(edit.GetText(), value) && value >= 0 && value <= highest) return true;
  range_message_(*this, RangeText(highest));
  // Focus and selection move only when the edit's window exists, so this check also runs on an
  // edit that was never created.
  if (edit.IsCreated()) {
    win::SetFocus(edit.Handle());
    edit.SetSel(0, -1);
  }
  return false;
}

void CTimeDlg::OnOK() {
  int hours = 0, minutes = 0, seconds = 0;
  // The || chain short-circuits, so only the first bad field shows a message and takes the focus;
  // the later fields are not read.
  if (!ReadField(hours_, kMaxHours, hours) || !ReadField(minutes_, kMaxMinutes, minutes) ||
      !ReadField(seconds_, kMaxSeconds, seconds))
    return;
  // Each value is at most 60 and so fits a BYTE. The frame byte is set to 1.
  chosen_ = {static_cast<BYTE>(hours), static_cast<BYTE>(minutes), static_cast<BYTE>(seconds), 1};
  EndDialog(app::IDOK);
}
