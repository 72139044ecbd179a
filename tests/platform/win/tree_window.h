#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/paint.h"
#include "platform/win/windows/window.h"
#include "platform/win/windows/window_messages.h"
#include "platform/win/windows/window_tree.h"

// What a group of windows was handed, in one order across all of them.
struct Journal {
  struct Entry {
    std::string window;
    win::MessageId message;
    win::WParam wParam;
    win::LParam lParam;
  };
  std::vector<Entry> entries;

  // The messages of one window, or of all when the name is empty, limited
  // to those listed when `only` is given.
  std::vector<win::MessageId> Messages(const std::string& window = "",
                                       const std::vector<win::MessageId>& only = {}) const {
    std::vector<win::MessageId> out;
    for (const Entry& e : entries) {
      if (!window.empty() && e.window != window) continue;
      if (!only.empty() && std::find(only.begin(), only.end(), e.message) == only.end()) continue;
      out.push_back(e.message);
    }
    return out;
  }
  // "name:message" for the listed messages, across windows.
  std::vector<std::string> Trace(const std::vector<win::MessageId>& only) const {
    std::vector<std::string> out;
    for (const Entry& e : entries)
      if (std::find(only.begin(), only.end(), e.message) != only.end())
        out.push_back(e.window + ":" + std::to_string(e.message));
    return out;
  }
  void Clear() { entries.clear(); }
};

// A window of the tree that writes what it gets into a journal, paints with
// a function of the test and leaves everything else to the default
// handling.
class TreeWindow : public win::Window {
 public:
  using Handler = std::function<std::optional<win::LResult>(win::MessageId, win::WParam, win::LParam)>;

  TreeWindow(std::string name, Journal* journal = nullptr) : name_(std::move(name)), journal_(journal) {}
  ~TreeWindow() override {
    // Destroyed here so that this class still sees its own WM_DESTROY.
    if (IsCreated()) win::DestroyWindow(Handle());
  }

  bool CreateChild(const TreeWindow& parent, win::Rect rect, std::uint32_t style = win::WS_VISIBLE, int id = 0,
                   std::uint32_t exStyle = 0) {
    win::CreateParams params;
    params.className = class_name;
    params.text = name_;
    params.style = win::WS_CHILD | style;
    params.exStyle = exStyle;
    params.rect = rect;
    params.parent = parent.Handle();
    params.id = id;
    return Create(params);
  }
  bool CreateTop(win::Rect rect, std::uint32_t style = win::WS_POPUP | win::WS_VISIBLE, win::WindowHandle owner = 0,
                 std::uint32_t exStyle = 0) {
    win::CreateParams params;
    params.className = class_name;
    params.text = name_;
    params.style = style;
    params.exStyle = exStyle;
    params.rect = rect;
    params.parent = owner;
    return Create(params);
  }

  win::LResult WindowProc(win::MessageId message, win::WParam wParam, win::LParam lParam) override {
    if (journal_) journal_->entries.push_back(Journal::Entry{name_, message, wParam, lParam});
    if (handler)
      if (auto answer = handler(message, wParam, lParam)) return *answer;
    if (message == win::WM_ERASEBKGND && erase) {
      erase(*reinterpret_cast<win::DeviceContext*>(wParam));
      return 1;
    }
    if (message == win::WM_PAINT && paint) {
      win::PaintScope scope(Handle());
      paint(scope.Dc());
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }

  const std::string& Name() const { return name_; }

  std::string class_name = "TestWindow";
  Handler handler;
  std::function<void(win::DeviceContext&)> erase;
  std::function<void(win::DeviceContext&)> paint;

 private:
  std::string name_;
  Journal* journal_;
};
