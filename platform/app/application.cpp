/*
 * Keeps a stack of live Application objects in a function-local slot, with each object saving its
 * predecessor. Run installs the error reporter, calls InitInstance, runs the message loop and then
 * ExitInstance.
 */
#include "platform/app/application.h"

#include "platform/app/message_box.h"
#include "platform/win/messages/error_reporter.h"
#include "platform/win/messages/message_loop.h"

namespace app {
namespace {
Application*& CurrentSlot() {
  static Application* current = nullptr;
  return current;
}
}  // namespace

Application::Application(std::string title) : title_(std::move(title)), previous_(CurrentSlot()) {
  CurrentSlot() = this;
}

Application::~Application() {
  // Only the newest object restores its predecessor; an older one destroyed first leaves the slot
  // alone.
  if (CurrentSlot() == this) CurrentSlot() = previous_;
}

Application* Application::Current() { return CurrentSlot(); }

void Application::MainWindowGone() {
  main_window_ = nullptr;
  // Outside Run's loop there is nothing to quit; inside it, the loop returns exit_code_ as it
  // stands now.
  if (running_) win::MessageLoop::ForCurrentThread().Quit(exit_code_);
}

int Application::Run() {
  InstallPreTranslateFilter();
  win::SetErrorReporter([this](const std::string& text) {
    const WindowHandle owner = main_window_ && main_window_->IsCreated() ? main_window_->Handle() : 0;
    MessageBox(owner, text, title_, MB_OK | MB_ICONERROR);
  });
  if (InitInstance() && main_window_ && main_window_->IsCreated()) {
    running_ = true;
    exit_code_ = win::MessageLoop::ForCurrentThread().Run();
    running_ = false;
  }
  const int result = ExitInstance();
  // Error boxes stay available during ExitInstance; the reporter holding this is removed before
  // Run returns.
  win::SetErrorReporter(nullptr);
  return result;
}

}  // namespace app
