/*
 * Queues graph events for GetEvent, folds the renderers' completion reports into one EC_COMPLETE,
 * and wakes waiters through changed_. All per-graph state sits under lock_. The process-wide
 * poster, set through SetGraphNotifyPoster, has its own lock and is called only after lock_ is
 * released. ResetCompletion sets how many distinct completion reports must arrive and clears those
 * already seen.
 */
#include "platform/dshow/runtime/graph_events.h"

#include <chrono>
#include <utility>

namespace {
std::mutex g_posterLock;
GraphNotifyPoster g_poster;
}  // namespace

GraphNotifyPoster SetGraphNotifyPoster(GraphNotifyPoster poster) {
  std::lock_guard lock(g_posterLock);
  // Returns the previous poster so that a caller can put it back; an empty poster stops posting.
  std::swap(g_poster, poster);
  return poster;
}

void GraphEvents::ResetCompletion(int renderers) {
  std::lock_guard lock(lock_);
  renderers_ = renderers;
  completed_.clear();
  completeSent_ = false;
  completion_ = 0;
}

void GraphEvents::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  std::unique_lock lock(lock_);
  // Reports are counted by param2, so repeats count once. With renderers_ at 2, reports with
  // param2 A, A, B queue one EC_COMPLETE on B, and later reports are dropped. A cancelled
  // EC_COMPLETE skips this and is queued as it came.
  if (code == EC_COMPLETE && !cancelled_.count(EC_COMPLETE)) {
    completed_.insert(param2);
    if (completeSent_ || static_cast<int>(completed_.size()) < renderers_) return;
    completeSent_ = true;
    Queue({EC_COMPLETE, S_OK, 0}, lock);
    return;
  }
  Queue({code, param1, param2}, lock);
}

void GraphEvents::Queue(const Event& e, std::unique_lock<std::mutex>& lock) {
  queue_.push_back(e);
  // completion_ keeps the first ending code; later ones are still queued but do not change it.
  if ((e.code == EC_COMPLETE || e.code == EC_ERRORABORT || e.code == EC_USERABORT) && completion_ == 0)
    completion_ = e.code;
  changed_.notify_all();
  OAHWND window = window_;
  LONG message = message_;
  LONG_PTR instance = instance_;
  // Posts only when a window is set and bit 1 of the flags is clear.
  bool post = window != 0 && (flags_ & 1) == 0;
  // The fields were copied so the poster can run without lock_; the lock is then taken again
  // because the caller's unique_lock expects to own it.
  lock.unlock();
  if (post) {
    std::lock_guard posterLock(g_posterLock);
    if (g_poster) g_poster(window, message, 0, instance);
  }
  lock.lock();
}

HRESULT GraphEvents::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) {
  if (!code || !param1 || !param2) return E_POINTER;
  std::unique_lock lock(lock_);
  auto ready = [&] { return !queue_.empty(); };
  // A negative timeout waits without limit, and 0 only checks the queue. Events come out in the
  // order they were queued.
  if (msTimeout < 0)
    changed_.wait(lock, ready);
  else if (!changed_.wait_for(lock, std::chrono::milliseconds(msTimeout), ready))
    return E_ABORT;
  Event e = queue_.front();
  queue_.pop_front();
  *code = e.code;
  *param1 = e.param1;
  *param2 = e.param2;
  return S_OK;
}

// Waits on completion_ rather than on the queue, and takes no event off the queue.
HRESULT GraphEvents::WaitForCompletion(LONG msTimeout, LONG* code) {
  if (!code) return E_POINTER;
  std::unique_lock lock(lock_);
  auto done = [&] { return completion_ != 0; };
  if (msTimeout < 0)
    changed_.wait(lock, done);
  else if (!changed_.wait_for(lock, std::chrono::milliseconds(msTimeout), done)) {
    *code = 0;
    return E_ABORT;
  }
  *code = completion_;
  return S_OK;
}

void GraphEvents::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) {
  std::lock_guard lock(lock_);
  window_ = window;
  message_ = message;
  instance_ = instance;
}

void GraphEvents::SetNotifyFlags(LONG flags) {
  std::lock_guard lock(lock_);
  flags_ = flags;
}

LONG GraphEvents::NotifyFlags() const {
  std::lock_guard lock(lock_);
  return flags_;
}

void GraphEvents::CancelDefault(LONG code) {
  std::lock_guard lock(lock_);
  cancelled_.insert(code);
}

void GraphEvents::RestoreDefault(LONG code) {
  std::lock_guard lock(lock_);
  cancelled_.erase(code);
}
