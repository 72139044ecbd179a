/*
 * Holds one program-wide look, the converter's until first installed over.
 */
#include "converter/shared/message_box_look.h"

namespace {

MessageBoxLook& Installed() {
  static MessageBoxLook look = kConverterMessageBoxLook;
  return look;
}

}  // namespace

void InstallMessageBoxLook(const MessageBoxLook& look) { Installed() = look; }
const MessageBoxLook& InstalledMessageBoxLook() { return Installed(); }
