#pragma once

#include <atomic>

// An atomic that the job records can copy whole: the feed thread writes a
// job's progress fields while the UI thread reads them for display.
template <typename T>
class CopyableAtomic {
 public:
  CopyableAtomic(T value = T{}) : value_(value) {}
  CopyableAtomic(const CopyableAtomic& other) : value_(other.load()) {}
  CopyableAtomic& operator=(const CopyableAtomic& other) {
    store(other.load());
    return *this;
  }
  CopyableAtomic& operator=(T value) {
    store(value);
    return *this;
  }
  operator T() const { return load(); }
  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};
