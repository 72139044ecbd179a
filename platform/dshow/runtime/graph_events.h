#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>

#include "platform/dshow/base/interfaces.h"

// Posts a graph notification to a window: (window, message, 0, instance data).
// The window layer installs it; without it SetNotifyWindow only records.
// It runs on the thread that raised the event, before that thread goes on.
// Returns the poster it replaces; once it returns, that one has finished
// and never runs again.
using GraphNotifyPoster = std::function<void(OAHWND window, LONG message, LONG_PTR wParam, LONG_PTR lParam)>;
GraphNotifyPoster SetGraphNotifyPoster(GraphNotifyPoster poster);

// The graph's event queue. EC_COMPLETE from the renderers is held back until
// every renderer counted at Run has sent it, then queued once.
class GraphEvents {
 public:
  void ResetCompletion(int renderers);
  void Notify(LONG code, LONG_PTR param1, LONG_PTR param2);
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout);
  HRESULT WaitForCompletion(LONG msTimeout, LONG* code);
  void SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance);
  void SetNotifyFlags(LONG flags);
  LONG NotifyFlags() const;
  void CancelDefault(LONG code);
  void RestoreDefault(LONG code);

 private:
  struct Event {
    LONG code;
    LONG_PTR param1, param2;
  };
  void Queue(const Event& e, std::unique_lock<std::mutex>& lock);

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Event> queue_;
  std::set<LONG_PTR> completed_;
  int renderers_ = 0;
  bool completeSent_ = false;
  LONG completion_ = 0;  // EC_COMPLETE / EC_ERRORABORT / EC_USERABORT once seen
  OAHWND window_ = 0;
  LONG message_ = 0;
  LONG_PTR instance_ = 0;
  LONG flags_ = 0;
  std::set<LONG> cancelled_;
};
