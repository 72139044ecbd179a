#pragma once

#include <string>

// Switching the computer off once the queue has ended: the platform kind
// decides how, as it always has. This system is of the NT-like kind, whose
// request goes to the login manager (platform/win/power); it is never
// forced. A refusal or failure leaves the computer running and is told to
// the user in a message box. UI thread.

inline constexpr int kPlatformKindOther = 0;
inline constexpr int kPlatformKind9x = 1;
inline constexpr int kPlatformKindNt = 2;

int GetPlatformKind();

struct PowerOffResult {
  bool requested = false;
  std::string message;  // why the computer stays on, when it does
};

// Asks the power manager in use; says nothing to the user.
PowerOffResult RequestPowerOff();

// RequestPowerOff, then tells the user when the computer stays on.
void PowerOffComputer();

// The texts the user reads when the computer stays on.
inline constexpr const char* kPowerOffFailedText = "The computer was not switched off: ";
inline constexpr const char* kPowerOffCancelledText = "The shut-down was cancelled; the computer stays on.";
