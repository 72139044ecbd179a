/*
 * Supplies the app layer's message box as the core's default message port, one function-local
 * instance shared by every caller.
 */
#include "ripper/dvd_message_port.h"

#include "platform/app/message_box.h"

namespace {

class SystemMessageBox final : public DvdMessagePort {
 public:
  int Show(win::WindowHandle owner, const std::string& text, const std::string& caption, unsigned style) override {
    return app::MessageBox(owner, text, caption, style);
  }
};

}  // namespace

DvdMessagePort& SystemMessageBoxPort() {
  static SystemMessageBox port;
  return port;
}
