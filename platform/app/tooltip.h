#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/app/wnd.h"

// A tool tip: a text per tool window. Watching the thread's mouse input
// (no relaying needed), it shows the tool's text in a small top-most popup
// below the pointer (kept on the screen) after the pointer has rested over
// the tool for the delay, and hides it when the pointer moves to another
// window, a button is pressed, or the tool goes. A pointer that leaves the
// tool before the delay shows nothing. The popup is owned by the tool's
// top-level window, so it goes out of sight and comes back with it.
//
// A tool may instead give its text by place (a list's cells): the tip then
// follows the pointer from one text to the next, each after the delay, and
// shows nothing where the answer is empty. Stable API.

namespace app {

inline constexpr const char* kToolTipClass = "AppToolTip";

class ToolTip : public Wnd {
 public:
  // How long the pointer rests before a tip shows, unless SetDelay says.
  static constexpr unsigned kDefaultDelay = 500;

  ToolTip();
  ~ToolTip() override;

  // The tool's text at a point of its client area.
  using TextAt = std::function<std::string(win::Point client)>;

  void AddTool(WindowHandle tool, const std::string& text);
  void AddTool(WindowHandle tool, TextAt textAt);
  void UpdateTipText(WindowHandle tool, const std::string& text) { AddTool(tool, text); }
  void DelTool(WindowHandle tool);
  // Where the pointer is now, for a tool that gives its text by place.
  std::string TextFor(WindowHandle tool) const;
  void Activate(bool active);
  void SetDelay(unsigned milliseconds) { delay_ = milliseconds; }

  // Shows the tip of `tool` (its text at that point) at once near the
  // screen point.
  void Show(WindowHandle tool, win::Point screen);
  void Pop();
  bool IsShowing() const;
  WindowHandle ShownTool() const { return shown_; }

 protected:
  LResult OnMessage(MessageId message, WParam wParam, LParam lParam) override;

 private:
  struct Tool {
    std::string text;
    TextAt textAt;  // set: the text depends on the place
  };
  bool Watch(const win::PostedMessage& message);
  // The tip's popup, owned by the tool's top-level window.
  bool EnsureWindow(WindowHandle tool);
  std::string TextAtScreen(WindowHandle tool, win::Point screen) const;
  void CancelPending();

  std::map<WindowHandle, Tool> tools_;
  std::unique_ptr<InputHook> hook_;
  bool active_ = true;
  unsigned delay_ = kDefaultDelay;
  WindowHandle pending_ = 0;
  std::string pending_text_;
  win::Point pending_at_;
  WindowHandle shown_ = 0;
};

}  // namespace app
