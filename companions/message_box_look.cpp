/*
 * Keeps one process-wide look, overwritten whole by each install and read by reference.
 */
#include "companions/message_box_look.h"

namespace {

MessageBoxLook& Installed() {
  static MessageBoxLook look;
  return look;
}

}  // namespace

void InstallMessageBoxLook(const MessageBoxLook& look) { Installed() = look; }
const MessageBoxLook& InstalledMessageBoxLook() { return Installed(); }
