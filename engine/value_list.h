#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/win/messages/invalid_argument_error.h"

// A list of records held by value whose index access is bounds-checked the
// way the framework's arrays are: a bad index raises the invalid-argument
// error and changes nothing.
template <typename T>
class ValueList {
 public:
  int Append(T item) {
    items_.push_back(std::move(item));
    return static_cast<int>(items_.size()) - 1;
  }
  void RemoveAt(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
  }
  void RemoveAll() { items_.clear(); }
  int Size() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  T& At(int index) {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
  }
  const T& At(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
  }

 private:
  void CheckIndex(int index) const {
    if (index < 0 || index >= Size()) throw win::InvalidArgumentError();
  }
  std::vector<T> items_;
};
