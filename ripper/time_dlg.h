#pragma once

#include <functional>
#include <string>

#include "platform/app/edit.h"
#include "platform/dshow/base/dvd_interfaces.h"
#include "ripper/go_to_dialog.h"

class CDvdMpcCore;

// "Seek to time...": hours, minutes and seconds in three number-only edits,
// starting at the core's current time (00:00:00 without one). OK ends the
// dialog only when each edit holds a number in its range, hours 0-60,
// minutes and seconds 0-59 (a clock has no 60th minute); otherwise the range
// message names the range, the offending edit takes the focus and the
// dialog stays open.
//
// Modal, UI thread.

class CTimeDlg : public CGoToDialog {
 public:
  static constexpr int kFormatId = 1041;
  static constexpr int kHoursId = 1022;
  static constexpr int kMinutesId = 1023;
  static constexpr int kSecondsId = 1024;
  static constexpr int kFirstColonId = 1164;
  static constexpr int kSecondColonId = 1165;
  static constexpr int kMaxHours = 60;
  static constexpr int kMaxMinutes = 59;
  static constexpr int kMaxSeconds = 59;

  // Shows the range message; the skinned message box unless replaced.
  using RangeMessage = std::function<void(CTimeDlg&, const std::string&)>;

  explicit CTimeDlg(const CDvdMpcCore* core, RangeMessage rangeMessage = {});

  // The chosen time (frames 1); valid once OK ended the dialog.
  DVD_HMSF_TIMECODE Chosen() const { return chosen_; }
  app::Edit& Hours() { return hours_; }
  app::Edit& Minutes() { return minutes_; }
  app::Edit& Seconds() { return seconds_; }

  // "Please enter an integer between 0 and N."
  static std::string RangeText(int highest);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The edit's number when it lies in 0..highest; else shows the message.
  bool ReadField(app::Edit& edit, int highest, int& value);

  app::Edit hours_;
  app::Edit minutes_;
  app::Edit seconds_;
  skin::SkStatic format_;
  skin::SkStatic first_colon_;
  skin::SkStatic second_colon_;
  DVD_HMSF_TIMECODE start_{};
  DVD_HMSF_TIMECODE chosen_{};
  RangeMessage range_message_;
};
