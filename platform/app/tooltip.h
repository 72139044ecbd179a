#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/app/wnd.h"

// A tool tip: a text per tool window. Watching the thread's mouse input
// (no relaying needed), it shows the tool's text in a small top-most popup
// below the pointer after the pointer has rested over the tool for the
// delay, and hides it when the pointer moves to another window, a button
// is pressed, or the tool goes. The popup is owned by the tool's top-level
// window, so it goes out of sight and comes back with it. Stable API.

namespace app {

inline constexpr const char* kToolTipClass = "AppToolTip";

class ToolTip : public Wnd {
 public:
  ToolTip();
  ~ToolTip() override;

  void AddTool(WindowHandle tool, const std::string& text);
  void UpdateTipText(WindowHandle tool, const std::string& text) { AddTool(tool, text); }
  void DelTool(WindowHandle tool);
  std::string TextFor(WindowHandle tool) const;
  void Activate(bool active);
  void SetDelay(unsigned milliseconds) { delay_ = milliseconds; }

  // Shows the tip of `tool` at once near the screen point.
  void Show(WindowHandle tool, win::Point screen);
  void Pop();
  bool IsShowing() const;
  WindowHandle ShownTool() const { return shown_; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;

 private:
  bool Watch(const win::PostedMessage& message);
  // The tip's popup, owned by the tool's top-level window.
  bool EnsureWindow(WindowHandle tool);

  std::map<WindowHandle, std::string> tools_;
  std::unique_ptr<InputHook> hook_;
  bool active_ = true;
  unsigned delay_ = 500;
  WindowHandle pending_ = 0;
  win::Point pending_at_;
  WindowHandle shown_ = 0;
};

}  // namespace app
