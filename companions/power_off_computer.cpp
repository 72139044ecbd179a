/*
 * Asks the platform's power manager to switch the computer off; PowerOffComputer also warns the
 * user when the computer stays on.
 */
#include "companions/power_off_computer.h"

#include "companions/show_message_box.h"
#include "platform/win/power/power_off.h"

// Always the NT kind, so RequestPowerOff asks the power manager.
int GetPlatformKind() { return kPlatformKindNt; }

PowerOffResult RequestPowerOff() {
  switch (GetPlatformKind()) {
    case kPlatformKind9x:
    case kPlatformKindNt: {
      const win::PowerOffAnswer answer = win::CurrentPowerManager().PowerOff();
      return {answer.requested, answer.message};
    }
    default:
      return {false, "this system offers no way to switch the computer off"};
  }
}

void PowerOffComputer() {
  const PowerOffResult result = RequestPowerOff();
  if (!result.requested) {
    ShowMessageBox("", 0, kPowerOffFailedText + result.message, kMessageBoxIconWarning);
  }
}
