#include "converter/shared/show_message_box.h"

#include "platform/app/message_box.h"

// Until the skinned box stands, the framework's plain box answers.
int ShowMessageBox(const std::string& caption, win::WindowHandle owner, const std::string& text, unsigned style) {
  return app::MessageBox(owner, text, caption, style);
}
